// Turns the speaker's tone schedule into PCM: band-limited square waves at about -12 dBFS
// with soft edges, true silence between tones. The SDL host plays it; the runner's --wav
// writes it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/host.h"

namespace qm {

inline constexpr int kSampleRate = 48000;

class SoundRenderer {
 public:
  explicit SoundRenderer(int sample_rate = kSampleRate);

  void Add(const Tone& tone);      // tones come in schedule order
  void StopFrom(double at);        // cuts everything from `at` on
  // Renders the samples for the host times [start, start + out.size() / rate).
  // Successive calls are expected to be contiguous; tones that ended before are dropped.
  void Render(double start, std::span<int16_t> out);

 private:
  int rate_;
  std::vector<Tone> tones_;
  double phase_ = 0;  // of the square wave, in cycles
  int envelope_ = 0;      // samples into the edge ramp, 0 = silent
  double frequency_ = 0;  // of the wave now sounding or fading, Hz
};

}  // namespace qm
