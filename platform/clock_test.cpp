// The clock reads in whole timer ticks of 65536/1193180 s, in hundredths, and starts
// again at midnight after 1573040 ticks.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr double kTick = 65536.0 / 1193180.0;

TEST(ClockTest, ReadsWholeTicksInHundredths) {
  const struct {
    double seconds;
    float reading;
  } cases[] = {
      {0, 0},
      {kTick * 0.999, 0},           // the first tick has not come yet
      {kTick, 0.05f},               // 0.0549 s
      {3 * kTick, 0.16f},           // 0.1648 s
      {10, 10.0f},                  // tick 182 came at 9.9964 s
      {43200, 43200.0f},            // 43199.9989 s
      {1573039 * kTick, 86399.94f}, // the last tick of the day
      {1573040 * kTick, 0},         // midnight
      {86400, 0},
      {86410, 10.0f},
      {-kTick / 2, 86399.94f},      // just before midnight, counted from the other side
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ClockReadingAt(c.seconds), c.reading) << c.seconds;
}

TEST(ClockTest, ReadsTheHostsTimeOfDay) {
  HeadlessOptions options;
  options.start_time_of_day = 43200;
  HeadlessHost host(options);
  Platform pc(host);
  const float t0 = pc.clock.ReadClock();
  host.WaitUntil(0.02);
  EXPECT_EQ(pc.clock.ReadClock(), t0);  // still within the tick
  host.WaitUntil(10);
  const float t1 = pc.clock.ReadClock();
  EXPECT_FLOAT_EQ(t0, 43200.0f);
  EXPECT_FLOAT_EQ(t1, 43210.0f);
  // The calibration's figure for ten seconds at midday.
  EXPECT_NEAR(t0 / (t1 * 2), 0.4998843, 1e-7);
}

}  // namespace
}  // namespace qm
