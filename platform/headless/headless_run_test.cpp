// Running the whole program in virtual time: how a run ends (by itself, or stopped) and
// what the trace says about it.
#include "platform/headless/headless_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/key_script.h"
#include "tests/support/run_script.h"

namespace qm {
namespace {

using ::testing::IsEmpty;


TEST(RunHeadless, AProgramThatEndsGivesItsStatusAndTheEndLine) {
  ScriptRun run = RunScript({.keys = kFarewell});
  EXPECT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_GE(run.result.time, 4);
  EXPECT_LT(run.result.time, 4.1);
  ASSERT_FALSE(run.trace.empty());
  char end[64];
  std::snprintf(end, sizeof end, "%.6f end 0", run.result.time);
  EXPECT_EQ(run.trace.back(), end);
  EXPECT_EQ(TraceEvents(run.trace, "end").size(), 1u);
}

TEST(RunHeadless, ARunThatReachesUntilIsStoppedWithNoEnd) {
  // The farewell's last key comes too late.
  ScriptRun run = RunScript({.keys = kFarewell, .until = 3.5});
  EXPECT_FALSE(run.result.ended);
  EXPECT_EQ(run.result.time, 3.5);
  EXPECT_THAT(TraceEvents(run.trace, "end"), IsEmpty());
  EXPECT_EQ(TraceEvents(run.trace, "key").size(), 2u);
}

}  // namespace
}  // namespace qm
