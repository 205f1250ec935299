// Running the whole program to its end: how a run ends (by itself, stopped by the host's
// time, or stopped from outside though the program's end came out of it) and what the
// host is told about it.
#include "platform/run/run_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "tests/support/key_script.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::IsEmpty;

TEST(RunToEnd, AProgramThatEndsGivesItsStatusAndTheEndLine) {
  ScriptRun run = RunScript({.keys = kFarewell});
  EXPECT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.Status(), 0);
  EXPECT_GE(run.result.time, 4);
  EXPECT_LT(run.result.time, 4.1);
  ASSERT_FALSE(run.trace.empty());
  char end[64];
  std::snprintf(end, sizeof end, "%.6f end 0", run.result.time);
  EXPECT_EQ(run.trace.back(), end);
  EXPECT_EQ(TraceEvents(run.trace, "end").size(), 1u);
}

TEST(RunToEnd, ARunThatReachesUntilIsStoppedWithNoEnd) {
  // The farewell's last key comes too late.
  ScriptRun run = RunScript({.keys = kFarewell, .until = 3.5});
  EXPECT_FALSE(run.result.ended);
  EXPECT_EQ(run.result.Status(), std::nullopt);
  EXPECT_EQ(run.result.time, 3.5);
  EXPECT_THAT(TraceEvents(run.trace, "end"), IsEmpty());
  EXPECT_EQ(TraceEvents(run.trace, "key").size(), 2u);
}

// A window closed during the farewell: the program's end comes out of the host's poll,
// but the run was stopped, and a replay of it must stop there too rather than wait for
// an end the program never came to by itself.
class ClosedWindowHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool Stopped() const override { return true; }
  void RunEnded(std::optional<int> status) override {
    told.push_back(status);
    HeadlessHost::RunEnded(status);
  }
  std::vector<std::optional<int>> told;
};

TEST(RunToEnd, ARunTheHostStoppedHasNoStatusToKeep) {
  TempDir dir;
  std::string error;
  HeadlessOptions options;
  options.directory = dir.Path();
  options.data_directories = {DataDirectory()};
  options.keys = *ParseKeyScript(kFarewell, &error);
  ClosedWindowHost host(options);
  ProgramReport report;
  const RunEnd end = RunToEnd(host, {}, nullptr, &report);
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(end.Status(), std::nullopt);
  // The status the program gave is still the process's.
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.time, host.Now());
  ASSERT_EQ(host.told.size(), 1u);
  EXPECT_EQ(host.told[0], std::nullopt);
}

}  // namespace
}  // namespace qm
