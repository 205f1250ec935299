// The three steps of a frame that belong to the bricks and the score: the score display
// with the level-up, the rise of the ten bricks, and the score a falling ball earns.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

// Prints Score and Level beside the box, then raises the level once if Score is above
// LevelThreshold: the floor moves up a row and gets a new white line.
void ShowScoreAndLevelUp(Platform& pc, GameState& state);
// Every brick in play rises a row; one that has reached the top comes back under the
// floor at a random column (two random numbers, the column first).
void StepBricks(Platform& pc, GameState& state, const ScreenImage& brick);
// Called after the ball has dropped a row.
void AddFallingScore(GameState& state);

}  // namespace qm
