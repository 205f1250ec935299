// One frame of the running game: the wait, the labels, one key, the score, the bricks,
// and the ball's landing, death or fall, all decided by the colours on the screen.
#pragma once

#include "game/game_state.h"
#include "game/sprites.h"
#include "platform/platform.h"

namespace qm {

inline constexpr const char* kCheatMessage = "CHEATING IS BAD!!!";

// Runs one frame; false when the game is over: the ball has reached the top, has white
// two rows below it, or, without the cheat moves, has been held at row 120 below the
// floor.
bool RunFrame(Platform& pc, const Session& session, GameState& state,
              const GameSprites& sprites);

}  // namespace qm
