// The best game's replay beside the record: kept at the first poll after the record while
// the record is still the game's, later while another game holds the record's lock, and
// never once another game's record has taken its place.
#include "platform/kit/best_replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/kit/replay_file.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

const std::string kAnn = "Ann            580       ";
const std::string kBea = "Bea            1792      ";
const std::string kBeasReplay = "Bea's replay";

// The record's lock as another game holds it.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &whole), 0);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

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

class BestReplayTest : public testing::TestWithParam<KeepCase> {};

TEST_P(BestReplayTest, TheReplayIsKeptOnlyBesideItsOwnRecord) {
  const KeepCase& c = GetParam();
  TempDir dir;
  HeadlessOptions options;
  options.directory = dir.Path();
  HeadlessHost host(options);
  ProgramReport report;
  report.score = 580;
  RunRecorder recorder(StartHere(host), host, report);
  recorder.PollBegins(1);
  ASSERT_TRUE(WriteWholeFile(dir.File(kRecordFileName), kAnn));
  recorder.RecordWritten();
  c.meanwhile(dir);
  recorder.PollBegins(2);
  recorder.PollBegins(3);

  const std::string kept = ReadWholeFile(dir.File(kBestReplayFileName));
  if (c.kept) {
    std::string error;
    const std::optional<Replay> replay = ParseReplay(kept, &error);
    ASSERT_TRUE(replay.has_value()) << error;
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
    TempDir dir;
    HeadlessOptions options;
    options.directory = dir.Path();
    HeadlessHost host(options);
    ProgramReport report;
    report.score = 580;
    RunRecorder recorder(StartHere(host), host, report);
    ASSERT_TRUE(WriteWholeFile(dir.File(kRecordFileName), kAnn));
    recorder.RecordWritten();
    {
      HeldLock other(dir.File(kRecordFileName));
      recorder.PollBegins(1);
      recorder.WaitBegins();
      EXPECT_FALSE(FileExists(dir.File(kBestReplayFileName))) << beaten;
      if (beaten) ASSERT_TRUE(WriteWholeFile(dir.File(kRecordFileName), kBea));
    }
    recorder.PollBegins(2);
    std::string error;
    const std::optional<Replay> replay =
        ParseReplay(ReadWholeFile(dir.File(kBestReplayFileName)), &error);
    EXPECT_EQ(replay.has_value(), !beaten) << error;
    if (replay) EXPECT_EQ(replay->end.polls, 2u);
  }
}

}  // namespace
}  // namespace qm
