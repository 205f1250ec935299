// The host's monotonic clock, read from the main thread and the sound device's thread
// alike: seconds since the program began, from the system's monotonic clock, the one the
// host also sleeps on, so that a sleep to a deadline ends at or after it and never wakes
// twice for one wait. A pause holds the program's time; the host's own timers (marks,
// the present log) run on through it.
#pragma once

#include <time.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace qm {

class SdlClock {
 public:
  SdlClock() : start_(Count()) {}

  // The program's seconds: they stand still while the clock is held.
  double Now() const {
    const int64_t since = held_since_.load(std::memory_order_acquire);
    const int64_t count = since != 0 ? since : Count();
    return Seconds(count - start_ - held_.load(std::memory_order_acquire));
  }
  // Seconds since the program began, pauses included.
  double RealNow() const { return Seconds(Count() - start_); }

  // Sleeps once, to real time `real` as RealNow counts it (now, when that has passed):
  // a deadline on the clock itself, so that no time lost before the sleep begins makes it
  // end late, and RealNow() is at least `real` when it ends.
  void SleepUntil(double real) const {
    // A nanosecond over the deadline: the seconds from a count round to the nearest.
    const double ns = std::ceil(real * 1e9) + 1;
    if (!(ns < 4e18)) return;  // never, or centuries away: nothing to sleep to
    const int64_t count = start_ + static_cast<int64_t>(std::fmax(ns, 0));
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(count / kPerSecond);
    deadline.tv_nsec = static_cast<long>(count % kPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  // Hold and Release come from the main thread while the sound device is closed, so
  // that no reader sees the two counts change halfway.
  void Hold() {
    if (held_since_.load() == 0) held_since_.store(Count());
  }
  void Release() {
    const int64_t since = held_since_.load();
    if (since == 0) return;
    held_.fetch_add(Count() - since);
    held_since_.store(0);
  }
  bool Held() const { return held_since_.load() != 0; }

 private:
  static constexpr int64_t kPerSecond = 1000000000;

  // Nanoseconds on the monotonic clock; never 0 once the machine has run a nanosecond.
  static int64_t Count() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kPerSecond + now.tv_nsec;
  }
  static double Seconds(int64_t counts) { return static_cast<double>(counts) * 1e-9; }

  int64_t start_;
  std::atomic<int64_t> held_{0};        // nanoseconds of the holds that ended
  std::atomic<int64_t> held_since_{0};  // the count when the hold began, 0 when none
};

}  // namespace qm
