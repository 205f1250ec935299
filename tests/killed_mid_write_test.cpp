// A new best score with the power cut around its write: the runner is killed outright at
// random real-time moments near the write of BrickDat.brk, and the moment the write shows,
// and the file must hold the old record or the new one, never a mixture, a short file or
// nothing where a record was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/high_score.h"
#include "tests/support/key_script.h"
#include "tests/support/run_command.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRecordSize = 25;   // 15 bytes of name, 10 of score text
// The kill moments are drawn the same way in every run; where the write falls in real
// time is the machine's, which is why the window is measured first.
constexpr unsigned kSeed = 20240611;
constexpr int kKillBatches = 15;
// Runs started together: enough to keep two cores busy, few enough that a batch is short.
// In each batch after the first, one run is killed the moment its write shows and the
// others at random moments: 15 x 8 = 120 kills.
constexpr int kBatchSize = 8;
constexpr auto kWatchStep = std::chrono::microseconds(100);

// A game on the fastest level lost with no key, the name "A" for its new best score, then
// "n": the write comes near the end of the run, after the game-over screen.
std::string BestScoreScript() {
  const double t = GameOverTuneStart({.keys = kFastestGame, .until = 600});
  EXPECT_GT(t, 4);
  return kFastestGame + NameTheBestScore(t);
}

enum class Kill { kNever, kAtMoment, kOnSight };

// One runner in a directory of its own.
struct Child {
  std::unique_ptr<TempDir> dir;
  std::string path;    // its BrickDat.brk
  std::string before;  // what the file held at the start; empty: no file yet
  Kill kill = Kill::kNever;
  Clock::duration kill_after{};  // for kAtMoment
  pid_t pid = -1;
  Clock::time_point started;
  bool killed = false;
  std::optional<Clock::duration> written_after;  // when the watch saw the write
  int status = 0;
};

Child MakeChild(bool first_record, Kill kill) {
  Child child;
  child.dir = std::make_unique<TempDir>();
  child.path = child.dir->File(kHighScoreFileName);
  child.kill = kill;
  if (!first_record) {
    child.before = kBob;
    if (!WriteWholeFile(child.path, kBob)) ADD_FAILURE() << "cannot write " << child.path;
  }
  return child;
}

// Starts the batch, watches the files and kills each child when its time comes, and
// waits for every child whatever happens.
void RunBatch(std::vector<Child>& batch, const std::string& keys) {
  for (Child& child : batch) {
    child.started = Clock::now();
    child.pid = StartCommand(RunnerPath(), {"--dir", child.dir->Path(), "--keys", keys});
    if (child.pid < 0) ADD_FAILURE() << "cannot start " << RunnerPath();
  }
  for (;;) {
    bool pending = false;
    const Clock::time_point now = Clock::now();
    for (Child& child : batch) {
      if (child.pid < 0 || child.killed) continue;
      if (child.kill == Kill::kAtMoment) {
        if (now - child.started >= child.kill_after) {
          ::kill(child.pid, SIGKILL);
          child.killed = true;
        } else {
          pending = true;
        }
        continue;
      }
      if (child.written_after) continue;
      // The open makes a missing file empty; the write is the first change with bytes.
      const std::string bytes = ReadWholeFile(child.path);
      if (!bytes.empty() && bytes != child.before) {
        if (child.kill == Kill::kOnSight) {
          ::kill(child.pid, SIGKILL);
          child.killed = true;
        }
        child.written_after = now - child.started;
      } else if (::waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
        // It may have written and ended between the look at the file and the wait.
        const std::string last = ReadWholeFile(child.path);
        if (!last.empty() && last != child.before) child.written_after = now - child.started;
        child.pid = -child.pid;
      } else {
        pending = true;
      }
    }
    if (!pending) break;
    std::this_thread::sleep_for(kWatchStep);
  }
  for (Child& child : batch) {
    if (child.pid > 0) {
      while (::waitpid(child.pid, &child.status, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(KilledMidWriteTest, TheRecordIsTheOldOneOrTheNewOneWhereverTheRunIsKilled) {
  const std::string keys = BestScoreScript();
  ASSERT_FALSE(keys.empty());

  // First a batch left to finish: when, in real time and under this load, the write
  // comes, and what it writes.
  std::vector<Child> probes;
  for (int i = 0; i < kBatchSize; ++i) probes.push_back(MakeChild(i % 2 == 0, Kill::kNever));
  RunBatch(probes, keys);
  std::vector<double> write_moments;
  const std::string fresh = ReadWholeFile(probes[0].path);
  ASSERT_EQ(fresh.size(), kRecordSize);
  ASSERT_EQ(fresh.substr(0, 15), std::string(1, 'A').append(14, ' '));
  for (const Child& probe : probes) {
    ASSERT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0);
    ASSERT_TRUE(probe.written_after) << "the watch missed the write";
    write_moments.push_back(Seconds(*probe.written_after));
    EXPECT_EQ(ReadWholeFile(probe.path), fresh);
  }

  std::mt19937 random(kSeed);
  int old_kept = 0, none_yet = 0, new_kept = 0, ended = 0;
  for (int b = 0; b < kKillBatches; ++b) {
    // The window follows the load: the run killed on sight of its write adds a moment.
    std::sort(write_moments.begin(), write_moments.end());
    const double low = write_moments.front();
    const double high = write_moments.back();
    const double margin = 0.25 * (high - low) + 0.02 * low;
    std::uniform_real_distribution<double> moment(std::max(0.0, low - margin), high + margin);

    std::vector<Child> batch;
    batch.push_back(MakeChild(b % 2 == 0, Kill::kOnSight));
    for (int i = 1; i < kBatchSize; ++i) {
      Child child = MakeChild(i % 2 == 0, Kill::kAtMoment);
      child.kill_after = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(moment(random)));
      batch.push_back(std::move(child));
    }
    RunBatch(batch, keys);
    if (batch[0].written_after) write_moments.push_back(Seconds(*batch[0].written_after));

    for (size_t i = 0; i < batch.size(); ++i) {
      const Child& child = batch[i];
      SCOPED_TRACE(testing::Message()
                   << "batch " << b << " child " << i << " killed "
                   << (child.kill == Kill::kOnSight
                           ? std::string("on sight of the write")
                           : "after " + std::to_string(Seconds(child.kill_after)) + " s"));
      const bool was_killed = WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL;
      const bool ended_well = WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
      ASSERT_TRUE(was_killed || ended_well);
      ended += ended_well;
      const bool exists = FileExists(child.path);
      const std::string bytes = ReadWholeFile(child.path);
      if (bytes == fresh) {
        ++new_kept;
      } else if (child.before.empty()) {
        EXPECT_TRUE(!exists || bytes.empty()) << "a first record of " << bytes.size() << " bytes";
        ++none_yet;
      } else {
        EXPECT_EQ(bytes, kBob);
        ++old_kept;
      }
      if (child.kill == Kill::kOnSight) {
        EXPECT_TRUE(child.written_after) << "the watch missed the write";
        EXPECT_EQ(bytes, fresh);
      }
    }
  }
  // Kills that all came after the write, or all before it, would prove nothing.
  EXPECT_GT(old_kept + none_yet, 0);
  EXPECT_GT(new_kept - ended, 0);
  RecordProperty("old_kept", old_kept);
  RecordProperty("none_yet", none_yet);
  RecordProperty("new_kept", new_kept);
  RecordProperty("ended_before_the_kill", ended);
}

}  // namespace
}  // namespace qm
