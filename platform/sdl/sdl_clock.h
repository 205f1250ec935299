// The host's monotonic clock, read from the main thread and the sound device's thread
// alike: seconds since the program began, from the performance counter.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace qm {

class SdlClock {
 public:
  SdlClock()
      : start_(SDL_GetPerformanceCounter()),
        seconds_per_count_(1.0 / static_cast<double>(SDL_GetPerformanceFrequency())) {}

  double Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) * seconds_per_count_;
  }

 private:
  uint64_t start_;
  double seconds_per_count_;
};

}  // namespace qm
