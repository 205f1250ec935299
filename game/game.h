// One game from its set-up to the play-again question.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

// Set-up, frame loop, game over, the high-score check and the play-again question.
// Returns on "y" with the sprite data rewound; "n" ends the program.
void RunGame(Platform& pc, Session& session, GameState& state);

}  // namespace qm
