// The score display and level-up, the brick step and the falling score: where the
// difficulty reaches the game.
#include "game/bricks.h"

#include <cmath>

#include "platform/screen_routines.h"
#include "game/sprites.h"
#include "platform/number_text.h"

namespace qm {

namespace {
// A brick whose top is above this row has gone as high as it goes.
constexpr float kTopBrickRow = 12;
constexpr float kEntryRows = 10;
}  // namespace

void ShowScoreAndLevelUp(Platform& pc, GameState& state) {
  // Neither value falls within a game, so a new text always covers the old one.
  PrintAt(pc, NumberToText(state.Score), 4, 35);
  PrintAt(pc, NumberToText(state.Level), 6, 35);
  if (state.Score > state.LevelThreshold) {
    state.FloorY -= 1;
    state.Level += 1;
    state.LevelThreshold += state.Settings.ThresholdStep;
    pc.screen.DrawLine(Playfield::Left, state.FloorY, Playfield::Right, state.FloorY, kWhite);
    state.Score += state.Settings.ScoreRate * 5.0f;
  }
}

void StepBricks(Platform& pc, GameState& state, const ScreenImage& brick) {
  for (int i = 1; i <= kBricksInPlay; ++i) {
    BrickSlot& slot = state.BrickTable[static_cast<size_t>(i)];
    pc.screen.DrawImageXor(slot.x, slot.y, brick);
    if (slot.y >= kTopBrickRow) {
      slot.y -= 1;
    } else {
      slot.x = RandomBrickColumn(pc);
      slot.y = std::floor(pc.random.NextRandom() * kEntryRows) + state.FloorY;
    }
    pc.screen.DrawImageXor(slot.x, slot.y, brick);
  }
}

void AddFallingScore(GameState& state) {
  state.Score = std::floor(state.Score + state.Settings.ScoreRate * 1.5f);
}

}  // namespace qm
