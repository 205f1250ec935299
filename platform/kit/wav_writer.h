// The speaker's sound as a WAV file: 16-bit mono PCM, rendered from the tone schedule a
// second at a time, so that a run of hours takes no more memory than a run of seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/kit/sound_renderer.h"

namespace qm {

// A WAV counts its bytes in 32 bits, the 36 of its header among them.
inline constexpr uint64_t kLongestWavData = 0xffffffffull - 36;

enum class WavOutcome {
  kWritten,
  kTooLong,  // longer than a WAV file holds: nothing was put
  kRefused,  // `put` refused its bytes
};

// Renders `sound` from 0 to `seconds` (rounded up to a whole sample) at kSampleRate and
// hands the file's bytes to `put` in order, header first.
WavOutcome WriteWav(SoundRenderer& sound, double seconds,
                    const std::function<bool(std::string_view bytes)>& put);

}  // namespace qm
