// The tones the tests look for in a run's schedule: the silent pauses of the menus, the
// silent tone that paces each frame of a game, and the game-over tune.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/speaker.h"

namespace qm {

// The menus pause with PlayTone(0, 1): 22 steps, 33 timer periods.
inline constexpr uint32_t kMenuPausePeriods = 33;
inline constexpr double kMenuPause = kMenuPausePeriods / kTimerHz;
// A frame of a game calibrated around midday: a silent tone of 0.4998843 ticks.
inline constexpr uint32_t kFramePeriods = 16;
// The game-over tune opens with G sharp in octave 2.
inline constexpr int kFirstTuneNote = 415;

// Where the menus' pauses stand in `tones`, by place.
std::vector<size_t> MenuPauses(const std::vector<Tone>& tones);
std::vector<double> MenuPauseStarts(const std::vector<Tone>& tones);

std::vector<Tone> FrameTones(const std::vector<Tone>& tones);
std::vector<double> FrameStarts(const std::vector<Tone>& tones);

// The start of each game-over tune, and of the first; nothing when no game ended.
std::vector<double> TuneStarts(const std::vector<Tone>& tones);
std::optional<double> FirstTuneStart(const std::vector<Tone>& tones);

}  // namespace qm
