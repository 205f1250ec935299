// Replays of whole runs: random key scripts on every difficulty, recorded and played
// back, give the same trace, screens, result and record, and so does the same script
// polled one by one; and the runner refuses any replay it cannot play with one line and
// status 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/replay_file.h"
#include "tests/support/run_command.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr int kScripts = 200;
constexpr int kShards = 20;

std::string Entry(double t, const std::string& key) {
  std::ostringstream entry;
  entry << std::fixed << std::setprecision(4) << t << ':' << key << ' ';
  return entry.str();
}

// A player's run as chance makes it: the title dismissed by any key, keys during the
// calibration (the cheat key among them), now and then the help or the award screen, a
// game on difficulty `level` with moves, cheat moves and stray keys, bursts that
// overflow the queue, and then keys that end whatever screen the run has come to.
std::string RandomScript(int index, int level) {
  std::mt19937 random(static_cast<unsigned>(index) * 7919u + 14u);
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  const std::vector<std::string> stray = {"x", "Space", "Enter", "Left", "q", "7", "Escape"};
  std::string script;
  double t = uniform(0.01, 1.0);
  script += Entry(t, chance(0.5) ? "Space" : "k");
  for (int i = 0; i < 3; ++i) {
    if (chance(0.3)) script += Entry(t + uniform(0, 1.0), chance(0.5) ? "z" : "Z");
  }
  t += 1.2;
  if (chance(0.2)) {
    script += Entry(t, chance(0.5) ? "2" : "3");
    t += uniform(0.1, 2);
    script += Entry(t, "Space");
    t += 0.3;
  }
  script += Entry(t, "1");
  t += uniform(0.05, 1.5);
  script += Entry(t, std::to_string(level));
  const double game_end = t + uniform(2, 12);
  while (t < game_end) {
    t += uniform(0.001, 0.6);
    const double what = uniform(0, 1);
    if (what < 0.75) {
      script += Entry(t, chance(0.5) ? "a" : "d");
    } else if (what < 0.85) {
      script += Entry(t, chance(0.5) ? "K" : (chance(0.5) ? "J" : "P"));
    } else if (what < 0.95) {
      script += Entry(t, stray[random() % stray.size()]);
    } else {
      for (int i = 0; i < 20; ++i) script += Entry(t, "a");
    }
  }
  // Enter ends a name, "n" the play-again question, "4" the menu and any key the farewell.
  for (int i = 0; i < 400; ++i) {
    t += 0.5;
    script += Entry(t, i % 4 == 0 ? "Enter" : i % 4 == 1 ? "n" : i % 4 == 2 ? "4" : "x");
  }
  return script;
}

class RandomReplays : public ::testing::TestWithParam<int> {};

TEST_P(RandomReplays, PlayBackExactly) {
  for (int index = GetParam(); index < kScripts; index += kShards) {
    const int level = 1 + index % 5;
    SCOPED_TRACE("script " + std::to_string(index) + ", difficulty " + std::to_string(level));
    TempDir recorded_dir;
    TempDir played_dir;
    TempDir polled_dir;
    // A third of the runs start with a record on the disk, to beat or not.
    if (index % 3 == 0) {
      const std::string record = std::string("Ann") + std::string(12, ' ') + " 30" +
                                 std::string(7, ' ');
      ASSERT_TRUE(WriteWholeFile(recorded_dir.File("BrickDat.brk"), record));
      ASSERT_TRUE(WriteWholeFile(polled_dir.File("BrickDat.brk"), record));
    }
    ScriptOptions options;
    options.directory = recorded_dir.Path();
    options.keys = RandomScript(index, level);
    options.until = index % 7 == 0 ? 9 : 400;  // some runs are stopped from outside
    options.shots = {1.5, 3.2, 4.8};
    options.record = true;
    const ScriptRun recorded = RunScript(options);

    // Through the text, as a file would carry it.
    std::string error;
    std::optional<Replay> replay = ParseReplay(FormatReplay(recorded.replay), &error);
    ASSERT_TRUE(replay.has_value()) << error;
    ScriptOptions playing;
    playing.directory = played_dir.Path();
    playing.shots = options.shots;
    playing.play = &*replay;
    const ScriptRun played = RunScript(playing);

    EXPECT_TRUE(played.replay_reached);
    EXPECT_EQ(played.result.ended, recorded.result.ended);
    EXPECT_EQ(played.result.status, recorded.result.status);
    EXPECT_EQ(played.result.time, recorded.result.time);
    EXPECT_EQ(played.result.score, recorded.result.score);
    EXPECT_EQ(played.trace, recorded.trace);
    ASSERT_EQ(played.shots.size(), recorded.shots.size());
    for (size_t i = 0; i < played.shots.size(); ++i) {
      EXPECT_EQ(played.shots[i].pixels, recorded.shots[i].pixels) << "shot " << i;
      EXPECT_EQ(played.shots[i].palette, recorded.shots[i].palette) << "shot " << i;
    }
    EXPECT_EQ(ReadWholeFile(played_dir.File("BrickDat.brk")),
              ReadWholeFile(recorded_dir.File("BrickDat.brk")));

    // The stretches of polls the headless host lets pass at once change nothing: the
    // same script polled one by one gives the same run to the last bit.
    ScriptOptions polling = options;
    polling.directory = polled_dir.Path();
    polling.poll_by_poll = true;
    const ScriptRun polled = RunScript(polling);
    EXPECT_EQ(FormatReplay(polled.replay), FormatReplay(recorded.replay));
    EXPECT_EQ(polled.result.time, recorded.result.time);
    EXPECT_EQ(polled.trace, recorded.trace);
    ASSERT_EQ(polled.shots.size(), recorded.shots.size());
    for (size_t i = 0; i < polled.shots.size(); ++i) {
      EXPECT_EQ(polled.shots[i].pixels, recorded.shots[i].pixels) << "shot " << i;
    }
    EXPECT_EQ(ReadWholeFile(polled_dir.File("BrickDat.brk")),
              ReadWholeFile(recorded_dir.File("BrickDat.brk")));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomReplays, ::testing::Range(0, kShards));

// A best score set with the name "Al", and "n" to the play-again question.
constexpr const char* kBestScore = "0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n";

class ReplayRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    recording_ = dir_.File("game.rpl");
    const CommandResult made = RunRunner({"--dir", recorded_.Path(), "--keys", kBestScore,
                                          "--record", recording_, "--shot", "15:" +
                                          dir_.File("recorded.png")});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    text_ = ReadWholeFile(recording_);
  }

  // Runs the replay in `text` in a fresh directory.
  CommandResult Play(const std::string& text) {
    const std::string path = dir_.File("played.rpl");
    EXPECT_TRUE(WriteWholeFile(path, text));
    TempDir played;
    return RunRunner({"--dir", played.Path(), "--replay", path});
  }

  TempDir dir_;
  TempDir recorded_;
  std::string recording_;
  std::string text_;
};

TEST_F(ReplayRunner, AReplayPlaysBackToItsRecordedEnd) {
  TempDir played;
  const CommandResult run =
      RunRunner({"--dir", played.Path(), "--replay", recording_, "--shot",
                 "15:" + dir_.File("played.png")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.err, IsEmpty());
  EXPECT_THAT(run.out, MatchesRegex("ended at 15.000000 status 0\n"
                                    "replay: reached the recorded end, final score [0-9]+\n"));
  EXPECT_EQ(ReadWholeFile(dir_.File("played.png")), ReadWholeFile(dir_.File("recorded.png")));
  EXPECT_EQ(ReadWholeFile(played.File("BrickDat.brk")),
            ReadWholeFile(recorded_.File("BrickDat.brk")));
  EXPECT_THAT(ReadWholeFile(played.File("BrickDat.brk")), HasSubstr("Al "));
}

TEST_F(ReplayRunner, AReplayThatLeavesItsCourseSaysSo) {
  // The game's last key, "n", taken away with the check made again: the game waits on.
  std::string text = text_.substr(0, text_.rfind("check "));
  const size_t n = text.rfind("key ");
  text.erase(n, text.find('\n', n) + 1 - n);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(text)));
  text += std::string("check ") + hex + "\n";
  const CommandResult run = Play(text);
  EXPECT_EQ(run.exit_code, 4) << run.err;
  EXPECT_THAT(run.out, HasSubstr("replay: did not reach the recorded end, final score"));
}

TEST_F(ReplayRunner, ReplaysThatCannotBePlayedAreRefusedInOneLine) {
  std::string other_picture = text_;
  other_picture.replace(other_picture.find("picture ") + 8, 4, "ffff");
  std::string other_program = text_;
  other_program.replace(other_program.find("program 1.0"), 11, "program 0.1");
  auto rechecked = [](std::string body) {
    body.resize(body.rfind("check "));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(body)));
    return body + "check " + hex + "\n";
  };
  std::string other_version = text_;
  other_version.replace(0, 21, "quillenmarsh replay 9");
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {text_.substr(0, text_.size() / 2), "cut short"},
      {rechecked(other_picture), "recorded with another title picture"},
      {rechecked(other_program), "recorded by Quillenmarsh 0.1, but this is"},
      {other_version, "replay format 9, but this program plays format 1"},
      {std::string(5000, '\0'), "not a Quillenmarsh replay"},
  };
  for (const Case& c : cases) {
    const CommandResult run = Play(c.text);
    EXPECT_EQ(run.exit_code, 2) << c.says;
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(run.err, MatchesRegex("quillenmarsh-headless: [^\n]*played.rpl: [^\n]*\n"));
    EXPECT_THAT(run.err, HasSubstr(c.says));
  }
  for (const char* file : {"/dev/zero", "/nonexistent/game.rpl"}) {
    const CommandResult run = RunRunner({"--replay", file});
    EXPECT_EQ(run.exit_code, 2) << file;
    EXPECT_THAT(run.err, MatchesRegex("quillenmarsh-headless: [^\n]*\n"));
  }
}

TEST_F(ReplayRunner, AReplayNeverOverwritesAnotherRecord) {
  TempDir played;
  ASSERT_TRUE(WriteWholeFile(played.File("BrickDat.brk"), "Zed                 99999"));
  const CommandResult run = RunRunner({"--dir", played.Path(), "--replay", recording_});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_THAT(run.err, HasSubstr("the replay began with no BrickDat.brk"));
  EXPECT_EQ(ReadWholeFile(played.File("BrickDat.brk")), "Zed                 99999");
}

// A replay's course sets a record ("Al"): played without --dir it plays in a folder of
// its own, gone when it ends, and the record in the current directory stays as it was,
// whatever it holds; with --dir the record goes where it names, as before.
TEST_F(ReplayRunner, WithoutADirectoryAReplayLeavesThePlayersRecordAlone) {
  struct Case {
    const char* label;
    std::optional<std::string> here;  // the record in the current directory before
    bool dir_given;
  };
  const Case cases[] = {
      {"NoRecordHere", std::nullopt, false},
      {"ABetterRecordHere", "Zed                 99999", false},
      {"AWorseRecordHere", "Bo                  1    ", false},
      {"WithDirTheRecordGoesThere", std::nullopt, true},
  };
  for (const Case& c : cases) {
    TempDir here, temporary, named;
    if (c.here) {
      ASSERT_TRUE(WriteWholeFile(here.File("BrickDat.brk"), *c.here));
    }
    std::string command = "cd '" + here.Path() + "' && TMPDIR='" + temporary.Path() +
                          "' exec '" + RunnerPath() + "' --replay '" + recording_ + "'";
    if (c.dir_given) command += " --dir '" + named.Path() + "'";
    const CommandResult run = RunCommand("/bin/sh", {"-c", command});
    EXPECT_EQ(run.exit_code, 0) << c.label << ": " << run.err;
    EXPECT_THAT(run.out, HasSubstr("replay: reached the recorded end")) << c.label;
    EXPECT_EQ(FileExists(here.File("BrickDat.brk")), c.here.has_value()) << c.label;
    if (c.here) {
      EXPECT_EQ(ReadWholeFile(here.File("BrickDat.brk")), *c.here) << c.label;
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path())) << c.label;
    if (c.dir_given) {
      EXPECT_EQ(ReadWholeFile(named.File("BrickDat.brk")),
                ReadWholeFile(recorded_.File("BrickDat.brk")))
          << c.label;
    }
  }
}

TEST_F(ReplayRunner, AReplayTakesNoScriptOfItsOwn) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--keys", "1:a"},
                                        std::vector<std::string>{"--start", "10:00:00"},
                                        std::vector<std::string>{"--record", "x.rpl"}}) {
    args.insert(args.begin(), {"--replay", recording_});
    const CommandResult run = RunRunner(args);
    EXPECT_EQ(run.exit_code, 2) << args[2];
  }
}

}  // namespace
}  // namespace qm
