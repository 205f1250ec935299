// One game from its set-up to the play-again question; the main menu comes next.
#include "game/game.h"

#include "game/frame_loop.h"
#include "game/game_over.h"
#include "game/sprites.h"

namespace qm {

void RunGame(Platform& pc, Session& session, GameState& state) {
  const GameSprites sprites = SetUpGame(pc, session, state);
  while (RunFrame(pc, session, state, sprites)) {
  }
  ShowGameOver(pc, state.Score);
  AskPlayAgain(pc, session);
}

}  // namespace qm
