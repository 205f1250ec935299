// The host's monotonic clock, read from the main thread and the sound device's thread
// alike: seconds since the program began, from the performance counter. A pause holds
// the program's time; the host's own timers (marks, the present log) run on through it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace qm {

class SdlClock {
 public:
  SdlClock()
      : start_(SDL_GetPerformanceCounter()),
        seconds_per_count_(1.0 / static_cast<double>(SDL_GetPerformanceFrequency())) {}

  // The program's seconds: they stand still while the clock is held.
  double Now() const {
    const uint64_t since = held_since_.load(std::memory_order_acquire);
    const uint64_t count = since != 0 ? since : SDL_GetPerformanceCounter();
    return Seconds(count - start_ - held_.load(std::memory_order_acquire));
  }
  // Seconds since the program began, pauses included.
  double RealNow() const { return Seconds(SDL_GetPerformanceCounter() - start_); }

  // Hold and Release come from the main thread while the sound device is closed, so
  // that no reader sees the two counts change halfway.
  void Hold() {
    if (held_since_.load() == 0) held_since_.store(SDL_GetPerformanceCounter());
  }
  void Release() {
    const uint64_t since = held_since_.load();
    if (since == 0) return;
    held_.fetch_add(SDL_GetPerformanceCounter() - since);
    held_since_.store(0);
  }
  bool Held() const { return held_since_.load() != 0; }

 private:
  double Seconds(uint64_t counts) const {
    return static_cast<double>(counts) * seconds_per_count_;
  }

  uint64_t start_;
  double seconds_per_count_;
  std::atomic<uint64_t> held_{0};        // counts of the holds that ended
  std::atomic<uint64_t> held_since_{0};  // the counter when the hold began, 0 when none
};

}  // namespace qm
