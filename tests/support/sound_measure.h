// Measuring sound the way an ear or a scope would: the stretches where it sounds, the
// pitch of one from its zero crossings, and the samples of a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct SoundBurst {
  size_t first = 0;  // first non-zero sample
  size_t last = 0;   // last non-zero sample
};

// The stretches of sound, split where at least `gap` samples are exactly zero.
std::vector<SoundBurst> SoundBursts(const std::vector<int16_t>& samples, size_t gap = 48);

// Hz, from the upward zero crossings of a burst, interpolated between samples; 0 with
// fewer than two crossings.
double MeasuredPitch(const std::vector<int16_t>& samples, const SoundBurst& burst,
                     int sample_rate);

// The unsigned number of `count` bytes from `at`, least significant first, as a WAV
// header holds its fields.
uint32_t LittleEndian(const std::string& bytes, size_t at, int count);

// The samples of a 16-bit mono PCM WAV file at `sample_rate`; nothing for a file that is
// not one.
std::optional<std::vector<int16_t>> ReadMonoWav(const std::string& path, int sample_rate);

}  // namespace qm
