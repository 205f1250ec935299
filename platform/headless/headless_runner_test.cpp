// The runner's command line as scripts use it: its exit codes and messages, its files
// (PNG, WAV, trace), and that the same arguments always give the same bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/trace_lines.h"
#include "platform/headless/runner_command_line.h"
#include "platform/kit/run_link.h"
#include "tests/support/key_script.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_command.h"
#include "tests/support/run_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/sound_measure.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// A game on the fastest level lost with no key at 6.6 s, its tune, the name "Al" for the
// new best score, and "n" to the play-again question.
constexpr const char* kBestScore = "0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n";

// The help text is compared whole with RunnerUsageText() and then searched for the names in
// RunnerOptionNames(), so an option added to that table without its own help entry fails here.
TEST(HeadlessRunner, HelpDocumentsTheOptionsAndTheTimeModel) {
  CommandResult help = RunRunner({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.err, IsEmpty());
  EXPECT_EQ(help.out, RunnerUsageText());
  for (const OptionName& option : RunnerOptionNames()) {
    // The line break and two spaces before the name make the option open a line of its own; a
    // mention in the middle of another entry does not count.
    EXPECT_THAT(help.out, HasSubstr("\n  " + std::string(option.name))) << option.name;
  }
  // These phrases are matched as written, so rewording the help, or letting a line wrap inside one
  // of them, fails the test.
  for (const char* word : {"@FILE", "PageDown", "F1-F12", "10 microseconds",
                           "next scripted key", "shots that fell due are taken first", "124"}) {
    EXPECT_THAT(help.out, HasSubstr(word));
  }
}

// The version answers alone on stdout without a run: a packager's check must not leave a
// record or a shot behind.
TEST(HeadlessRunner, VersionIsOneLineOnStdoutWithoutARun) {
  TempDir dir;
  // The rows give --version alone, before an unknown option, and before options that would write
  // files. In the second row the exit code is still 0, so what follows --version is not reported
  // as a bad argument.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"},
        {"--version", "--bogus"},
        {"--version", "--shot", "1:" + dir.File("shot.png"), "--record", dir.File("run.rpl")}}) {
    CommandResult run = RunRunner(args);
    EXPECT_EQ(run.exit_code, 0) << args.size();
    EXPECT_THAT(run.err, IsEmpty());
    // MatchesRegex has to match the whole output, so a second line or a missing final newline
    // fails. A suffix after major.minor is accepted as long as it holds no space.
    EXPECT_THAT(run.out, MatchesRegex("quillenmarsh-headless [0-9]+\\.[0-9]+[^ \n]*\n"));
  }
  // Looked at after the loop because the third row names a shot and a recording in this folder;
  // either one would show that a run had started.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(HeadlessRunner, ABadArgumentIsOneLineAndExitsTwo) {
  TempDir dir;
  // Several rows sit just past a limit: hour 24, minute 60, and 1e999, which overflows a double.
  // For the WAV, 44600.001 s at 96000 bytes a second is 4,281,600,096 bytes, still under
  // 4,294,967,296, so the runner's limit lies a little below what the format could count. The
  // 1e300 rows put --until before the output option, so the check must not depend on the order of
  // the arguments.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"stray"},
      {"--keys"},
      {"--keys", "1:Nope"},
      {"--keys", "@" + dir.File("missing")},
      {"--start", "24:00:00.00"},
      {"--start", "12:00"},
      {"--start", "12:60:00.00"},
      {"--start", "12:00:00.5x"},
      {"--until", "-1"},
      {"--until", "soon"},
      {"--shot", "file.png"},
      {"--shot", "2:"},
      {"--shot", "x:file.png"},
      {"--shot", "end:"},
      {"--shot", "ends:file.png"},
      {"--dir", ""},
      // Outputs and inputs that would silently give nothing, or never end.
      {"--wav", ""},
      {"--trace", ""},
      {"--gif", ""},
      {"--record", ""},
      {"--keys", "@"},
      {"--keys", "@/dev/zero"},
      {"--keys", "@" + dir.Path()},
      {"--until", "inf"},
      {"--until", "nan"},
      {"--until", "-0.5"},
      {"--until", "1e999"},
      // A WAV counts its bytes in 32 bits.
      {"--wav", dir.File("run.wav"), "--until", "44600.001"},
      {"--wav", dir.File("run.wav"), "--until", "1e10"},
      {"--wav", dir.File("run.wav"), "--until", "1e15"},
      {"--until", "1e300", "--wav", dir.File("run.wav")},
      // A still picture goes on in a frame per 655.35 s: an endless run would never end.
      {"--gif", dir.File("run.gif"), "--until", "1000000.001"},
      {"--until", "1e300", "--gif", dir.File("run.gif")},
  };
  for (const auto& args : cases) {
    CommandResult run = RunRunner(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_THAT(run.out, IsEmpty()) << args[0];
    // What went wrong is one line, as the window game says it; the usage is for --help.
    EXPECT_THAT(run.err, MatchesRegex("quillenmarsh-headless: [^\n]+ \\(see --help\\)\n"))
        << args[0];
  }
  // The rows that name these two files are refused for the length of the run, so that check has to
  // come before the output is opened.
  EXPECT_FALSE(FileExists(dir.File("run.wav"))) << "a refused run makes no files";
  EXPECT_FALSE(FileExists(dir.File("run.gif"))) << "a refused run makes no files";
}

// A folder named for a playback is made, as `--dir /tmp/replayed` in the README expects;
// one that cannot be is refused before anything else is made.
TEST(HeadlessRunner, TheWorkingDirectoryIsMadeWhenMissing) {
  TempDir dir;
  // A plain file for the last case: the path exists, but cannot serve as a working directory.
  ASSERT_TRUE(WriteWholeFile(dir.File("file"), "x"));
  struct Case {
    std::string directory;
    int status;
    std::string err;  // a regular expression
  };
  // Just the last part of the path is made: "new" succeeds because its parent exists, while
  // "missing/deeper" fails and must not leave "missing" behind.
  const std::vector<Case> cases = {
      {dir.File("new"), 0, ""},
      {dir.File("missing/deeper"), 2,
       "quillenmarsh-headless: cannot make the directory \"[^\n]*/missing/deeper\": No such "
       "file or directory\n"},
      {dir.File("file"), 2, "quillenmarsh-headless: \"[^\n]*/file\" is not a directory\n"},
  };
  for (const Case& c : cases) {
    // The trace lies outside the directory under test, so whether it exists tells if the runner
    // got as far as opening its outputs.
    CommandResult run = RunRunner({"--dir", c.directory, "--keys", kFarewell, "--trace",
                                   dir.File("trace")});
    EXPECT_EQ(run.exit_code, c.status) << c.directory << run.err;
    EXPECT_THAT(run.err, MatchesRegex(c.err)) << c.directory;
    EXPECT_EQ(FileExists(dir.File("trace")), c.status == 0) << c.directory;
    // The first case leaves a trace, which would make the refused cases after it look as if they
    // had run. Removing a file that is not there is no error.
    std::filesystem::remove(dir.File("trace"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("new")));
  EXPECT_FALSE(FileExists(dir.File("missing")));
}

// The playback is given neither keys nor --until: both its input and its stopping point must come
// from the recording. It gets its own folder, so it cannot pick up files left by the recorded run.
TEST(HeadlessRunner, AReplaysMovingPictureIsTheRecordedRunsByteForByte) {
  TempDir recorded;
  TempDir replayed;
  const std::string replay = recorded.File("game.rpl");
  CommandResult record =
      RunRunner({"--dir", recorded.Path(), "--keys", "0.1:Space 3:1 4:5 5:a 5.5:d 7:a", "--until",
                 "8", "--record", replay, "--gif", recorded.File("game.gif")});
  ASSERT_EQ(record.exit_code, 124) << record.err;
  CommandResult play = RunRunner({"--dir", replayed.Path(), "--replay", replay, "--gif",
                                  replayed.File("game.gif")});
  // The recording was stopped at 8 s rather than ended by the program, so playing it to that point
  // also counts as stopped and gives 124, not 0.
  ASSERT_EQ(play.exit_code, 124) << play.err;
  const std::string bytes = ReadWholeFile(recorded.File("game.gif"));
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(bytes == ReadWholeFile(replayed.File("game.gif")));
}

TEST(HeadlessRunner, AGifOrAWavOfAReplayLongerThanItHoldsIsRefusedBeforeTheRun) {
  TempDir dir;
  const std::string replay = dir.File("long.rpl");
  // One second over the GIF's limit of 1000000 s, and far over the WAV's, so one recording serves
  // both options. The recording run itself names no picture or sound, so this length is accepted.
  ASSERT_EQ(RunRunner({"--dir", dir.Path(), "--until", "1000001", "--record", replay}).exit_code,
            124);
  // The --wav row is mended: such a run was played to its end and then refused.
  for (const std::string option : {"--gif", "--wav"}) {
    // Dropping one dash turns "--gif" into "run-gif" and "--wav" into "run-wav". Each option needs
    // its own name because the shortened run below leaves its file behind, and the next pass
    // expects none at first.
    const std::string out = dir.File("run" + option.substr(1));
    CommandResult run = RunRunner({"--dir", dir.Path(), "--replay", replay, option, out});
    EXPECT_EQ(run.exit_code, 2) << option;
    EXPECT_THAT(run.err, MatchesRegex("quillenmarsh-headless: [^\n]*long.rpl: [^\n]*" +
                                      option + "[^\n]*\n"));
    EXPECT_THAT(run.out, IsEmpty()) << option;
    EXPECT_FALSE(FileExists(out)) << option;
    // Cut short by --until, it is a run like any other.
    EXPECT_EQ(RunRunner({"--dir", dir.Path(), "--replay", replay, option, out, "--until", "20"})
                  .exit_code,
              4);
    EXPECT_TRUE(FileExists(out)) << option;
  }
}

// Mended: an output over an input or another output was written over it ("--replay x.rpl
// --gif x.rpl" put the picture in place of the replay and ended with 0), and a --record
// that could not be written was known only after the whole game. Both are refused before
// the run, and nothing is written.
TEST(HeadlessRunner, AnOutputThatWouldDestroyAFileOrCannotBeKeptIsRefusedBeforeTheRun) {
  TempDir dir;
  const std::string replay = dir.File("x.rpl");
  // Besides the replay, this run leaves BrickDat.brk in the folder, because it sets a new best
  // score. Rows below use both as files that must survive.
  ASSERT_EQ(RunRunner({"--dir", dir.Path(), "--keys", kBestScore, "--record", replay}).exit_code,
            0);
  ASSERT_TRUE(WriteWholeFile(dir.File("keys"), kBestScore));
  // A second name for the replay: comparing paths as text would miss that it is the same file.
  ASSERT_EQ(::symlink(replay.c_str(), dir.File("link.rpl").c_str()), 0);
  // Taken before the refused runs, to be compared with what is on disk after them.
  const std::optional<std::string> replay_bytes = ReadWholeFile(replay);
  const std::optional<std::string> record_bytes = ReadWholeFile(dir.File("BrickDat.brk"));
  ASSERT_TRUE(replay_bytes && record_bytes);
  // The working directory for most rows, kept empty so that a game which started after all and
  // saved its score would show up in the last check.
  const std::string played = dir.File("played");
  ASSERT_EQ(::mkdir(played.c_str(), 0700), 0);
  // Two kinds of refusal: a clash between files exits with 2, an output that cannot be opened with
  // 3. The clashes are found through a symbolic link, through a "./" spelling, between two
  // outputs, and with the record the game itself writes in --dir. The /nonexistent row also asks
  // for a trace, which must not be made although its own path is good.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"--dir", played, "--replay", replay, "--gif", replay}, 2,
       "--gif " + replay + " is the same file as --replay " + replay},
      {{"--replay", dir.File("link.rpl"), "--trace", replay}, 2,
       "--trace " + replay + " is the same file as --replay " + dir.File("link.rpl")},
      {{"--dir", played, "--replay", replay, "--shot", "1:" + dir.File("./x.rpl")}, 2,
       "--shot " + dir.File("./x.rpl") + " is the same file as --replay " + replay},
      {{"--keys", "@" + dir.File("keys"), "--wav", dir.File("keys")}, 2,
       "--wav " + dir.File("keys") + " is the same file as --keys " + dir.File("keys")},
      {{"--dir", played, "--keys", kBestScore, "--shot", "1:" + dir.File("a.png"), "--shot",
        "2:" + dir.File("a.png")},
       2, "--shot " + dir.File("a.png") + " is the same file as --shot " + dir.File("a.png")},
      {{"--dir", dir.Path(), "--keys", kBestScore, "--trace", dir.File("BrickDat.brk")}, 2,
       "--trace " + dir.File("BrickDat.brk") + " is the same file as the record " +
           dir.Path() + "/BrickDat.brk"},
      {{"--dir", played, "--keys", kBestScore, "--record", "/nonexistent/x.rpl", "--trace",
        dir.File("t")},
       3, "cannot write /nonexistent/x.rpl: No such file or directory"},
      {{"--dir", played, "--keys", kBestScore, "--record", played}, 3,
       "cannot write " + played + ": Is a directory"},
  };
  for (const Case& c : cases) {
    const CommandResult run = RunRunner(c.args);
    EXPECT_EQ(run.exit_code, c.status) << c.says;
    // Compared in full, so the message must name the output first and then the file it clashes
    // with, each spelled as it was given.
    EXPECT_EQ(run.err, "quillenmarsh-headless: " + c.says + "\n");
    EXPECT_THAT(run.out, IsEmpty()) << c.says;
  }
  EXPECT_EQ(ReadWholeFile(replay), replay_bytes);
  EXPECT_EQ(ReadWholeFile(dir.File("BrickDat.brk")), record_bytes);
  EXPECT_EQ(ReadWholeFile(dir.File("keys")), kBestScore);
  // Neither file existed before: a.png belongs to the row with two equal shots, t to the row whose
  // recording cannot be written.
  EXPECT_FALSE(FileExists(dir.File("a.png")) || FileExists(dir.File("t")));
  EXPECT_TRUE(std::filesystem::is_empty(played));
}

TEST(HeadlessRunner, ABadValueIsQuotedByItsFirstFortyBytes) {
  TempDir dir;
  const std::string token(1 << 20, 'k');
  ASSERT_TRUE(WriteWholeFile(dir.File("keys"), "0:Space " + token + "\n"));
  // Built with append: g++ 12 at -O2 takes a sum of strings here for an overflow.
  std::string opening = "\"";
  // The result is a quote, 40 bytes of the token, a closing quote and three dots outside the
  // quotes, 45 bytes in all.
  opening.append(token, 0, 40).append("\"...");
  const std::string quoted = opening + " (1048576 bytes)";
  // The full 1048576-byte token goes in through a file, and the other rows pass 100000 bytes of it
  // as an argument. Each option that reads a value has to shorten it in its own message.
  const std::vector<std::vector<std::string>> cases = {
      {"--keys", "@" + dir.File("keys")},
      {"--keys", "0:Space " + token.substr(0, 100000)},
      {"--start", token.substr(0, 100000)},
      {"--until", token.substr(0, 100000)},
      {"--shot", token.substr(0, 100000)},
      {token.substr(0, 100000)},
  };
  for (const auto& args : cases) {
    CommandResult run = RunRunner(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    // With no newline in the message, find gives npos and substr takes the whole text, so the
    // length check below still applies.
    const std::string first_line = run.err.substr(0, run.err.find('\n'));
    EXPECT_THAT(first_line, HasSubstr(opening)) << args[0];
    // The quoted part takes 45 bytes, which leaves under 115 for the program's name, the reason
    // and the byte count.
    EXPECT_LT(first_line.size(), 160u) << args[0];
  }
  // The first row again, now for the count: the message gives the token's full length, not the 40
  // bytes shown.
  EXPECT_THAT(RunRunner(cases[0]).err, HasSubstr(quoted));
}

TEST(HeadlessRunner, AKeyScriptComesFromAFileOrAPipe) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("keys"), kFarewell));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writing needs a thread of
  // its own. The script is written once, so the runner must take it in a single pass. Declared
  // after dir, the thread is joined before the folder goes away.
  std::jthread feeder([&] { WriteWholeFile(dir.File("fifo"), kFarewell); });
  for (const std::string& script : {dir.File("keys"), dir.File("fifo")}) {
    CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", "@" + script});
    EXPECT_EQ(run.exit_code, 0) << script << run.err;
    EXPECT_THAT(run.out, MatchesRegex("ended at 4\\.[0-9]{6} status 0\n")) << script;
  }
}

TEST(HeadlessRunner, StopsAtAnyFiniteUntilAndSaysWhen) {
  TempDir dir;
  // The last value is the largest finite double. The test can finish only because virtual time
  // jumps over idle stretches instead of stepping through them.
  for (const char* until : {"1e15", "1e300", "1.7976931348623157e308"}) {
    CommandResult run = RunRunner({"--dir", dir.Path(), "--until", until});
    EXPECT_EQ(run.exit_code, 124) << until;
    EXPECT_EQ(run.out, "stopped at " + FixedSeconds(std::strtod(until, nullptr)) + "\n");
    // Requires plain digits, so neither an exponent nor "inf" may be printed, even for a number of
    // 309 digits.
    EXPECT_THAT(run.out, MatchesRegex("stopped at [0-9]+\\.000000\n")) << until;
  }
}

TEST(HeadlessRunner, StopsAtUntilWith124) {
  TempDir dir;
  CommandResult run = RunRunner({"--dir", dir.Path(), "--until", "1.5"});
  EXPECT_EQ(run.exit_code, 124);
  // The time printed is the limit itself, not that of the last thing that happened before it.
  EXPECT_EQ(run.out, "stopped at 1.500000\n");
}

TEST(HeadlessRunner, EndsWithTheProgramsStatus) {
  TempDir dir;
  CommandResult farewell = RunRunner({"--dir", dir.Path(), "--keys", kFarewell});
  EXPECT_EQ(farewell.exit_code, 0) << farewell.err;
  EXPECT_THAT(farewell.out, MatchesRegex("ended at 4\\.[0-9]{6} status 0\n"));

  // A record file the game cannot open: the award screen ends in the error report.
  std::filesystem::create_directory(dir.File("BrickDat.brk"));
  // create_directory would throw if a plain file already had this name, so the farewell run above
  // must not have saved a record. A failing program still ends by itself: stdout says "ended" with
  // status 1, and the runner passes that status on as its exit code.
  CommandResult failed = RunRunner({"--dir", dir.Path(), "--keys", "0:Space 3:3 5:Enter"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_THAT(failed.out, MatchesRegex("ended at 5\\.[0-9]{6} status 1\n"));
}

TEST(HeadlessRunner, TheStartTimeIsTheClockTheGameSeedsFrom) {
  TempDir dir;
  const std::string trace = dir.File("trace");
  // The exit code is not looked at; the trace is all this test needs.
  RunRunner({"--dir", dir.Path(), "--start", "01:02:03.04", "--keys", "0.5:Space", "--until",
             "1", "--trace", trace});
  const std::vector<std::string> seeds = TraceEvents(ReadLines(trace), "seed");
  ASSERT_EQ(seeds.size(), 1u);
  const double t = std::strtod(seeds[0].c_str(), nullptr);
  // A trace line starts with its time, which strtod reads above; the reading follows "seed ", five
  // characters long.
  const float reading = std::strtof(seeds[0].c_str() + seeds[0].find("seed ") + 5, nullptr);
  EXPECT_GE(t, 0.5);
  // 01:02:03.04 is 3600 + 120 + 3.04 = 3723.04 s after midnight, and the clock goes on with
  // virtual time: a seed taken at 0.5 s reads 3723.54. The floats must be equal, so the trace has
  // to print enough digits to get the same value back.
  EXPECT_EQ(reading, ClockReadingAt(3723.04 + t));
}

TEST(HeadlessRunner, AShotAfterTheEndIsNotTakenAndSaysSo) {
  TempDir dir;
  // The farewell is over shortly after 4 s, so a shot at 9 s never falls due. The exit code stays
  // that of the program; the missing picture is told on stderr.
  CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", kFarewell, "--shot",
                                 "9:" + dir.File("late.png")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr(dir.File("late.png")));
  EXPECT_FALSE(FileExists(dir.File("late.png")));
}

TEST(HeadlessRunner, AnOutputThatCannotBeWrittenExitsThree) {
  TempDir dir;
  struct Case {
    std::string path;
    bool before_the_run;  // known at the open, so the run never starts
  };
  // The first path lacks its parent folder and the second is itself a folder, so both fail when
  // opened.
  const std::vector<Case> cases = {
      {dir.File("missing/out"), true},
      {dir.Path(), true},
      // Opens, and refuses the bytes.
      {"/dev/full", false},
  };
  for (const char* option : {"--trace", "--wav", "--gif"}) {
    for (const Case& c : cases) {
      // The title's key seeds the generator, which gives the trace a line to write.
      CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", "0.1:Space", "--until",
                                     "1", option, c.path});
      EXPECT_EQ(run.exit_code, 3) << option << " " << c.path;
      EXPECT_THAT(run.err, MatchesRegex("quillenmarsh-headless: cannot write [^\n]*\n"))
          << option << " " << c.path;
      EXPECT_THAT(run.err, HasSubstr(c.path)) << option;
      // For /dev/full the run reaches its stop and says so on stdout; the exit code is then 3 in
      // place of the usual 124.
      EXPECT_EQ(run.out, c.before_the_run ? "" : "stopped at 1.000000\n") << option << c.path;
    }
  }
  // Due at 0.5 s, inside the run, so the picture really is asked for. The exit code is checked
  // here, but not whether the run took place.
  CommandResult shot = RunRunner({"--dir", dir.Path(), "--until", "1", "--shot",
                                  "0.5:" + dir.File("missing/out.png")});
  EXPECT_EQ(shot.exit_code, 3);
}

TEST(HeadlessRunner, TheShotIsTheScreenTheProgramShowed) {
  TempDir dir;
  const std::string png = dir.File("menu.png");
  // At 3.5 s two of the farewell's keys have been typed and the last one is still to come, so the
  // menu is on the screen.
  CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", kFarewell, "--shot",
                                 "3.5:" + png});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string error;
  std::optional<FrameImage> shot = ReadIndexedPng(png, &error);
  ASSERT_TRUE(shot) << error;
  // The same keys run in process give the picture without a file between. Equal pixels and palette
  // show that writing and reading the PNG changed nothing.
  ScriptRun same = RunScript({.keys = kFarewell, .shots = {3.5}});
  ASSERT_EQ(same.shots.size(), 1u);
  EXPECT_TRUE(shot->pixels == same.shots[0].pixels);
  EXPECT_TRUE(shot->palette == same.shots[0].palette);
}

TEST(HeadlessRunner, TheMenusShotIsTheTextScreensOwnRasterAndTheGamesIsItsOwn) {
  TempDir dir;
  CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", "0.1:Space 3.5:1 4:5", "--shot",
                                 "3.4:" + dir.File("menu.png"), "--shot",
                                 "4.9:" + dir.File("game.png"), "--until", "5"});
  ASSERT_EQ(run.exit_code, 124) << run.err;  // stopped by --until
  std::string error;
  const std::optional<IndexedPicture> menu = ReadIndexedPngOfAnySize(dir.File("menu.png"), &error);
  ASSERT_TRUE(menu) << error;
  // 40 columns of 9 dots and 25 rows of 16 make 360 by 400.
  EXPECT_EQ(menu->width, 360);
  EXPECT_EQ(menu->height, 400);
  // The same file read by the other reader, which gives the FrameImage that the text helpers below
  // work on.
  const std::optional<FrameImage> shown = ReadIndexedPng(dir.File("menu.png"), &error);
  ASSERT_TRUE(shown) << error;
  // Cell by cell, 9x16 dots each, the menu's glyphs in one colour a line on red.
  const std::vector<std::pair<int, std::string>> lines = {
      {8, "What you want to do?"}, {9, "1. Play the game!"}, {10, "2. Tell me about the game!"},
      {11, "3. See who is the best of the best!"}, {12, "4. Leave the game!"},
      {13, "I want to do #"}};
  for (const auto& [row, text] : lines) {
    EXPECT_EQ(RowText(*shown, row), text) << "row " << row;
    // The first character gives the colour for the whole line, which works because none of these
    // texts starts with a space. Columns count from 1, hence the column - 1 into the string.
    const int ink = TextColourAt(*shown, row, 1);
    EXPECT_GE(ink, 1) << "row " << row;
    for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
      if (text[static_cast<size_t>(column - 1)] == ' ') continue;
      EXPECT_EQ(TextColourAt(*shown, row, column), ink) << "row " << row << " column " << column;
    }
  }
  // Dots count from 0, so this is the bottom right corner of the 360 by 400 picture.
  EXPECT_EQ(shown->At(359, 399), 4) << "the menu's red, to the last dot";
  EXPECT_EQ(shown->palette[4], TextModeColours()[4]);

  const std::optional<IndexedPicture> game = ReadIndexedPngOfAnySize(dir.File("game.png"), &error);
  ASSERT_TRUE(game) << error;
  // By 4.9 s the level has been chosen at 4 s, so this shot comes from the game and has a size of
  // its own.
  EXPECT_EQ(game->width, 320);
  EXPECT_EQ(game->height, 200);
}

// The end as "ended at" prints it may be a little after the end itself, or before the
// last change: a replay's playback draws its last screens in the last microseconds.
TEST(HeadlessRunner, TheEndShotIsTheScreenTheRunEndsOn) {
  TempDir dir;
  // A failed read is reported here and gives an empty picture, so the test goes on. Two failed
  // reads would compare equal below, but the test has failed by then.
  auto read = [](const std::string& path) {
    std::string error;
    std::optional<FrameImage> image = ReadIndexedPng(path, &error);
    EXPECT_TRUE(image) << path << ": " << error;
    return image.value_or(FrameImage{});
  };
  auto same = [](const FrameImage& a, const FrameImage& b) {
    return a.pixels == b.pixels && a.palette == b.palette;
  };
  // Stopped from outside: the screen at the stop.
  CommandResult stopped = RunRunner({"--dir", dir.Path(), "--keys", "0.1:Space", "--until", "5",
                                     "--shot", "end:" + dir.File("stop.png"), "--shot",
                                     "5:" + dir.File("at5.png")});
  ASSERT_EQ(stopped.exit_code, 124) << stopped.err;
  // The timed shot is due at the very moment of the stop and must still be taken.
  EXPECT_TRUE(same(read(dir.File("stop.png")), read(dir.File("at5.png"))));

  // Ended by the program, and played back from its replay: the same last screen, the
  // play-again question the "n" was typed into.
  TempDir played;
  // 14.9 s lies between the "x" at 14 s and the "n" that ends the run at 15 s, so that shot
  // already shows the last screen.
  CommandResult recorded = RunRunner({"--dir", dir.Path(), "--keys", kBestScore, "--record",
                                      dir.File("game.rpl"), "--shot",
                                      "end:" + dir.File("end.png"), "--shot",
                                      "14.9:" + dir.File("question.png")});
  ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
  // Played in a fresh folder: the recorded run has left its best score in the other one, and the
  // playback would start from a different record.
  CommandResult replayed = RunRunner({"--dir", played.Path(), "--replay", dir.File("game.rpl"),
                                      "--shot", "end:" + played.File("end.png")});
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  const FrameImage end = read(dir.File("end.png"));
  EXPECT_TRUE(same(end, read(dir.File("question.png"))));
  EXPECT_TRUE(same(end, read(played.File("end.png"))));
}

// A runner-made replay as a link: the page's address, "#run=" and the file's own bytes,
// which play back to the recorded end; anything but a replay gives no link.
TEST(HeadlessRunner, ALinkCarriesTheReplayFilesExactBytes) {
  TempDir dir;
  ASSERT_EQ(RunRunner({"--dir", dir.Path(), "--keys", kBestScore, "--record",
                       dir.File("game.rpl")}).exit_code, 0);
  const std::optional<std::string> bytes = ReadWholeFile(dir.File("game.rpl"));
  ASSERT_TRUE(bytes.has_value());
  // The empty string stands for leaving --page out, where the link must start with the default
  // address.
  for (const std::string& page : {std::string(), std::string("https://example.org/qm/")}) {
    std::vector<std::string> args = {"--link", dir.File("game.rpl")};
    if (!page.empty()) args.insert(args.end(), {"--page", page});
    const CommandResult link = RunRunner(args);
    ASSERT_EQ(link.exit_code, 0) << link.err;
    EXPECT_THAT(link.err, IsEmpty());
    const std::string address = page.empty() ? kDefaultPageAddress : page;
    ASSERT_THAT(link.out, StartsWith(address + "#run="));
    ASSERT_EQ(link.out.back(), '\n');
    // A level-5 game with a name typed stays far inside what an address may be.
    EXPECT_LT(link.out.size(), 2000u);
    std::string error;
    // The newline is cut off and the whole address is decoded, not just the part after "#run=".
    EXPECT_EQ(DecodeRunLink(link.out.substr(0, link.out.size() - 1), &error), bytes) << error;
  }
  ASSERT_TRUE(WriteWholeFile(dir.File("not.rpl"), "quillenmarsh replay 1\nprogram 1.0\n"));
  // Each refusal leaves stdout empty, so a script that captures the link cannot take an error
  // message for one.
  struct Case {
    std::string file;
    const char* says;
  } cases[] = {{dir.File("none.rpl"), "No such file or directory"},
               {dir.File("not.rpl"), "cut short"},
               {dir.Path(), "a directory, not a replay"}};
  for (const Case& c : cases) {
    const CommandResult refused = RunRunner({"--link", c.file});
    EXPECT_EQ(refused.exit_code, 2) << c.file;
    EXPECT_THAT(refused.out, IsEmpty());
    EXPECT_THAT(refused.err, MatchesRegex("quillenmarsh-headless: [^\n]*\n")) << c.file;
    EXPECT_THAT(refused.err, HasSubstr(c.says));
  }
}

TEST(HeadlessRunner, TheWavHoldsTheWholeRunAsMonoPcm) {
  TempDir dir;
  const std::string wav = dir.File("run.wav");
  CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", kFarewell, "--wav", wav});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ScriptRun same = RunScript({.keys = kFarewell});
  double end = same.result.time;
  // A tone may last beyond the end of the program; the file goes on until the later of the two.
  for (const Tone& tone : same.tones) end = std::max(end, tone.end);
  // A part of a sample counts as a whole one. An end at 4.0625 s gives 195000 samples, 390000
  // bytes of sound and a file of 390044 bytes.
  const uint32_t samples = static_cast<uint32_t>(std::ceil(end * 48000));

  const std::string bytes = ReadWholeFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the four letters before it and its own four bytes.
  EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(bytes, 16, 4), 16u);
  EXPECT_EQ(LittleEndian(bytes, 20, 2), 1u);  // PCM
  EXPECT_EQ(LittleEndian(bytes, 22, 2), 1u);  // mono
  EXPECT_EQ(LittleEndian(bytes, 24, 4), 48000u);
  // 48000 samples a second of 2 bytes each; the two fields after this are the bytes and the bits
  // of one sample.
  EXPECT_EQ(LittleEndian(bytes, 28, 4), 96000u);
  EXPECT_EQ(LittleEndian(bytes, 32, 2), 2u);
  EXPECT_EQ(LittleEndian(bytes, 34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(LittleEndian(bytes, 40, 4), 2 * samples);
  EXPECT_EQ(bytes.size(), 44 + 2 * size_t{samples});
}

TEST(HeadlessRunner, TheSameArgumentsGiveTheSameBytes) {
  TempDir first;
  TempDir second;
  // The second run gets the same keys from a file, so the two differ in their folder and in how
  // the script is given, and neither may show in the output.
  ASSERT_TRUE(WriteWholeFile(second.File("keys"), kBestScore));
  auto run = [](const TempDir& dir, const std::string& keys) {
    return RunRunner({"--dir", dir.Path(), "--keys", keys, "--shot", "8:" + dir.File("a.png"),
                      "--shot", "11.8:" + dir.File("b.png"), "--wav", dir.File("run.wav"),
                      "--trace", dir.File("trace")});
  };
  const CommandResult one = run(first, kBestScore);
  const CommandResult two = run(second, "@" + second.File("keys"));
  ASSERT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(two.exit_code, 0) << two.err;
  EXPECT_EQ(one.out, "ended at 15.000000 status 0\n");
  EXPECT_EQ(two.out, one.out);
  for (const char* name : {"a.png", "b.png", "run.wav", "trace", "BrickDat.brk"}) {
    const std::string bytes = ReadWholeFile(first.File(name));
    // Without this check, two empty files would pass as the same bytes.
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes == ReadWholeFile(second.File(name))) << name;
  }

  // The trace has every kind of event, and is the one a run in process makes.
  const std::vector<std::string> trace = ReadLines(first.File("trace"));
  for (const char* kind : {"seed", "tone", "key", "write", "end"}) {
    EXPECT_FALSE(TraceEvents(trace, kind).empty()) << kind;
  }
  EXPECT_EQ(trace, RunScript({.keys = kBestScore}).trace);
  // ElementsAre with one matcher also demands that there is exactly one write. Its time is that of
  // the Enter that closes the name.
  EXPECT_THAT(TraceEvents(trace, "write"),
              ::testing::ElementsAre(StartsWith("12.000000 write BrickDat.brk 1 416c20")));

  // The game-over tune is heard.
  const std::string wav = ReadWholeFile(first.File("run.wav"));
  // 6.7 s is sample 321600, so the window starts at byte 643244, after the 44-byte header. Its
  // 9600 bytes are a tenth of a second, soon after the game is lost at 6.6 s.
  const size_t tune = 44 + 2 * static_cast<size_t>(6.7 * 48000);
  EXPECT_NE(wav.substr(tune, 9600), std::string(9600, '\0'));
  // The first tenth of a second of sound, up to the first key; silence in 16-bit PCM is all zero
  // bytes.
  EXPECT_EQ(wav.substr(44, 9600), std::string(9600, '\0')) << "the menus are silent";
}

}  // namespace
}  // namespace qm
