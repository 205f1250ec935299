// The time of day as the timer tick counts it: the reading stands still between ticks
// and starts again from 0 at midnight, which is what the speed calibration sees.
#include "platform/clock.h"

#include <cmath>
#include <cstdint>

#include "platform/host.h"
#include "platform/replay.h"

namespace qm {
namespace {

constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
constexpr int64_t kTicksPerDay = 1573040;

}  // namespace

float ClockReadingAt(double seconds_since_midnight) {
  double ticks = std::fmod(std::floor(seconds_since_midnight * kTicksPerSecond),
                           static_cast<double>(kTicksPerDay));
  if (ticks < 0) ticks += kTicksPerDay;
  const double seconds = ticks * 65536.0 / 1193180.0;
  return static_cast<float>(std::nearbyint(seconds * 100) / 100);
}

float Clock::ReadClock() {
  const float live = ClockReadingAt(host_.TimeOfDayAtStart() + host_.Now());
  return tap_ != nullptr ? tap_->ClockRead(live) : live;
}

}  // namespace qm
