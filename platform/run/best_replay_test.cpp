// The best game's replay beside the record: kept at the first poll after the record while
// the record is still the game's, later while another game holds the record's lock, and
// never once another game's record has taken its place.
#include "platform/run/best_replay.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/kit/replay_file.h"
#include "tests/support/held_lock.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

const std::string kAnn = "Ann            580       ";
const std::string kBea = "Bea            1792      ";
const std::string kBeasReplay = "Bea's replay";

struct KeepCase {
  const char* label;
  // What happens between the game's record and its next polls.
  std::function<void(const TempDir&)> meanwhile;
  bool kept;  // BrickDat.rpl is this game's replay at the end
  std::string left;  // else what BrickDat.rpl holds
};

const KeepCase kKeeps[] = {
    {"StillTheRecord", [](const TempDir&) {}, true, ""},
    {"BeatenBeforeTheNextPoll",
     [](const TempDir& d) {
       ASSERT_TRUE(WriteWholeFile(d.File(kRecordFileName), kBea));
       ASSERT_TRUE(WriteWholeFile(d.File(kBestReplayFileName), kBeasReplay));
     },
     false, kBeasReplay},
    {"TheRecordFileGone",
     [](const TempDir& d) { ASSERT_EQ(::unlink(d.File(kRecordFileName).c_str()), 0); }, false,
     ""},
};

void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.label; }

// A game of 580 in a folder of its own, recorded from its start.
struct Game {
  Game() : host(Options(dir)), recorder(StartHere(host), host, report) { report.score = 580; }
  static HeadlessOptions Options(const TempDir& folder) {
    HeadlessOptions options;
    options.directory = folder.Path();
    return options;
  }
  // The game writes its record, as the check after it does, lock and all.
  void SetsTheRecord() {
    ASSERT_TRUE(WriteWholeFile(dir.File(kRecordFileName), kAnn));
    recorder.RecordWritten();
  }
  std::optional<Replay> Kept() const {
    return ParseReplay(ReadWholeFile(dir.File(kBestReplayFileName)), nullptr);
  }

  TempDir dir;
  HeadlessHost host;
  ProgramReport report;
  RunRecorder recorder;
};

class BestReplayTest : public testing::TestWithParam<KeepCase> {};

TEST_P(BestReplayTest, TheReplayIsKeptOnlyBesideItsOwnRecord) {
  const KeepCase& c = GetParam();
  Game game;
  game.recorder.PollBegins(1);
  game.SetsTheRecord();
  c.meanwhile(game.dir);
  game.recorder.PollBegins(2);
  game.recorder.PollBegins(3);

  const std::string kept = ReadWholeFile(game.dir.File(kBestReplayFileName));
  if (c.kept) {
    const std::optional<Replay> replay = game.Kept();
    ASSERT_TRUE(replay.has_value()) << kept;
    // Ended at the first poll after the record.
    EXPECT_EQ(replay->end.polls, 2u);
    EXPECT_EQ(replay->end.score, 580);
  } else {
    EXPECT_EQ(kept, c.left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BestReplayTest, testing::ValuesIn(kKeeps),
    [](const testing::TestParamInfo<KeepCase>& info) { return info.param.label; });

// Another game holds the lock at the first poll after the record (it is reading, or
// writing a record of its own): the replay waits for a poll where it is free, and is then
// kept or not by what the record holds.
TEST(BestReplayTest, ALockHeldAtThePollPutsTheReplayOffToAFreeOne) {
  for (const bool beaten : {false, true}) {
    Game game;
    game.SetsTheRecord();
    {
      HeldLock other(game.dir.File(kRecordFileName));
      ASSERT_TRUE(other.Held());
      game.recorder.PollBegins(1);
      game.recorder.WaitBegins();
      EXPECT_FALSE(FileExists(game.dir.File(kBestReplayFileName))) << beaten;
      if (beaten) {
        ASSERT_TRUE(WriteWholeFile(game.dir.File(kRecordFileName), kBea));
      }
    }
    game.recorder.PollBegins(2);
    const std::optional<Replay> replay = game.Kept();
    EXPECT_EQ(replay.has_value(), !beaten);
    if (replay) {
      EXPECT_EQ(replay->end.polls, 2u);
    }
  }
}

}  // namespace
}  // namespace qm
