// The ball and brick sprites captured from the screen, the white box with its brown
// ground, and the set-up that starts every game.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

inline constexpr int kBrown = 6;   // bricks and ground: carries and blocks the ball
inline constexpr int kWhite = 15;  // walls and floor lines: kills the ball
inline constexpr int kBricksInPlay = 10;

inline constexpr float kBallSize = 12;
inline constexpr float kBrickWidth = 32;
inline constexpr float kBrickHeight = 12;

// The box: walls at x 1 and 250, open above row 1, the first floor line at row 132 with
// 50 rows of brown ground under it.
struct Playfield {
  static constexpr float Left = 1;
  static constexpr float Right = 250;
  static constexpr float FloorRow = 132;
  static constexpr float GroundRows = 50;
};

struct GameSprites {
  ScreenImage BallSprite;
  ScreenImage BrickSprite;
};

// Plots the ball, then the brick, from the sprite data at the top left of a clear screen
// and captures each; the screen is clear again afterwards.
GameSprites CaptureSprites(Platform& pc, SpriteData& data);
// The floor line, the ground band from the top down, the left wall, the right wall.
void DrawPlayfield(Platform& pc);
// A column at which a brick fits inside the box, 1 to 211; takes one random number.
float RandomBrickColumn(Platform& pc);
// Graphics screen, sprites, start values, ten bricks on row 112, the box and the ball.
GameSprites SetUpGame(Platform& pc, Session& session, GameState& state);

}  // namespace qm
