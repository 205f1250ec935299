// The whole program from start-up to its end, on any host: the one loop through which
// the screens hand over. Gives the exit status.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

// What an entry may tell after the run, besides the status.
struct ProgramReport {
  float score = 0;  // of the last game played, or of the one under way when the run stopped
  // While a game is under way, its score as it stands.
  const float* game_score = nullptr;
  float Score() const { return game_score != nullptr ? *game_score : score; }
};

// `options` are what the host was told for the game (ProgramOptions, game/game_state.h).
int RunProgram(Platform& pc, const ProgramOptions& options, ProgramReport* report = nullptr);

}  // namespace qm
