// Builds the two sprites from the built-in colours, draws the box and places the ball and
// the bricks for the first frame.
#include "game/sprites.h"

#include <cmath>

namespace qm {

GameSprites CaptureSprites(Platform& pc, SpriteData& data) {
  Screen& screen = pc.screen;
  GameSprites sprites;
  // The ball's colours come column by column, the brick's row by row.
  for (float x = 1; x <= kBallSize; ++x) {
    for (float y = 1; y <= kBallSize; ++y) screen.SetPixel(x, y, data.Read());
  }
  sprites.BallSprite = screen.CaptureImage(1, 1, kBallSize, kBallSize);
  screen.ClearScreen();
  for (float y = 1; y <= kBrickHeight; ++y) {
    for (float x = 1; x <= kBrickWidth; ++x) screen.SetPixel(x, y, data.Read());
  }
  sprites.BrickSprite = screen.CaptureImage(1, 1, kBrickWidth, kBrickHeight);
  screen.ClearScreen();
  return sprites;
}

void DrawPlayfield(Platform& pc) {
  Screen& screen = pc.screen;
  const float floor = Playfield::FloorRow;
  screen.DrawLine(Playfield::Left, floor, Playfield::Right, floor, kWhite);
  for (float r = 1; r <= Playfield::GroundRows; ++r) {
    screen.DrawLine(Playfield::Left, floor + r, Playfield::Right, floor + r, kBrown);
  }
  screen.DrawLine(Playfield::Left, floor, Playfield::Left, 1, kWhite);
  screen.DrawLine(Playfield::Right, floor, Playfield::Right, 1, kWhite);
}

float RandomBrickColumn(Platform& pc) {
  // A brick at 211 ends at 242, clear of the right wall; its own column x is border
  // colour, so even x = 1 leaves the left wall white.
  return std::floor(pc.random.NextRandom() * 211.0f) + 1.0f;
}

GameSprites SetUpGame(Platform& pc, Session& session, GameState& state) {
  pc.screen.SetScreenMode(ScreenMode::Graphics);
  pc.screen.ClearScreen();
  GameSprites sprites = CaptureSprites(pc, session.Sprites);

  state.BallX = 100;
  state.BallY = 10;
  state.Score = 0;
  state.Level = 1;
  for (int i = 1; i <= kBricksInPlay; ++i) {
    BrickSlot& slot = state.BrickTable[static_cast<size_t>(i)];
    slot.x = RandomBrickColumn(pc);
    slot.y = 112;
    pc.screen.DrawImageXor(slot.x, slot.y, sprites.BrickSprite);
  }
  DrawPlayfield(pc);
  state.FloorY = Playfield::FloorRow;
  state.LevelThreshold = 500;
  pc.screen.DrawImageXor(state.BallX, state.BallY, sprites.BallSprite);
  return sprites;
}

}  // namespace qm
