// What follows a lost game: "OH NO!" and its tune, the sliding "Game Over!" and score
// lines, the high-score check, and the question whether to play again.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

inline constexpr const char* kGameOverTune = "L18 MF O2 G# G G- D# D D-";

// From "OH NO!" over the last frame to the cleared screen with every file closed.
void ShowGameOver(Platform& pc, float score);
// Returns on "y" or "Y" with the sprite data rewound for the next set-up; "n" or "N"
// ends the program with status 0. Every other key is dropped.
void AskPlayAgain(Platform& pc, Session& session);

}  // namespace qm
