// The captured sprites and the set-up's exact screen, from text mode or over a screen
// left full of colour, and the same sprites again in a second game.
#include "game/sprites.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/game_test_support.h"
#include "platform/palette.h"
#include "platform/random.h"

namespace qm::test {
namespace {

// `CaptureSprites` plots from screen pixel 1,1 while `Pixel` counts from 0, so offset i, j holds
// what was plotted at x = i + 1, y = j + 1. The brick's brown at x 2 to 31 is therefore expected
// at offsets 1 to 30.
TEST(SpritesTest, CapturedBallAndBrickMatchTheirPictures) {
  HeadlessHost host{HeadlessOptions{}};
  Platform pc(host);
  pc.screen.SetScreenMode(ScreenMode::Graphics);
  SpriteData data;
  const GameSprites sprites = CaptureSprites(pc, data);

  ASSERT_EQ(sprites.BallSprite.Width(), 12);
  ASSERT_EQ(sprites.BallSprite.Height(), 12);
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      const char mark = kBallPicture[j][i];
      EXPECT_EQ(sprites.BallSprite.Pixel(i, j), mark == 'r' ? 4 : mark == 'L' ? 12 : 0)
          << i << "," << j;
    }
  }
  ASSERT_EQ(sprites.BrickSprite.Width(), 32);
  ASSERT_EQ(sprites.BrickSprite.Height(), 12);
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 32; ++i) {
      const bool core = i >= 1 && i <= 30 && j >= 1 && j <= 10;
      EXPECT_EQ(sprites.BrickSprite.Pixel(i, j), core ? kBrown : 0) << i << "," << j;
    }
  }
  EXPECT_EQ(pc.screen.FrameBuffer(), Pixels{}) << "the screen is clear after the capture";
}

TEST(SetUpTest, LeavesExactlyTheBricksTheBoxAndTheBall) {
  for (const bool from_text_mode : {true, false}) {
    SCOPED_TRACE(from_text_mode ? "from the menu's text mode" : "over a coloured screen");
    HeadlessHost host{HeadlessOptions{}};
    Platform pc(host);
    if (!from_text_mode) {
      pc.screen.SetScreenMode(ScreenMode::Graphics);
      // Bricks and ball are XORed onto the screen, so colour left behind would mix into them: 77
      // under a brown pixel would give 77 ^ 6 = 75.
      pc.screen.FillBox(0, 0, 319, 199, 77);
      pc.screen.SetTextColour(15);
    }
    Session session;
    GameState state;
    state.LevelThreshold = 750;  // whatever was left there, the first threshold is 500
    const GameSprites sprites = SetUpGame(pc, session, state);

    // The twin must start in the state `pc.random` has before the set-up, and it draws in slot
    // order, so number i belongs to brick i.
    Random twin(host);
    Pixels model{};
    for (int i = 1; i <= kBricksInPlay; ++i) {
      // A random number of 0 gives column 1, 0.5 gives floor(105.5) + 1 = 106, and 0.999 gives
      // 211.
      const float x = std::floor(twin.NextRandom() * 211.0f) + 1.0f;
      EXPECT_EQ(state.BrickTable[i].x, x) << "slot " << i;
      EXPECT_EQ(state.BrickTable[i].y, 112) << "slot " << i;
      // Ten bricks of 32 columns cannot fit side by side in columns 1 to 242, so some overlap.
      // Brown over brown cancels to 0, which the model must reproduce by XOR too.
      XorBrick(model, static_cast<int>(x), 112);
    }
    DrawBox(model);
    XorBall(model, 100, 10);
    EXPECT_EQ(pc.screen.FrameBuffer(), model);
    EXPECT_EQ(pc.screen.Mode(), ScreenMode::Graphics);
    EXPECT_EQ(pc.screen.CurrentPalette(), DefaultPalette());
    EXPECT_EQ(pc.screen.TextColour(), 15);
    // Equal states also rule out a draw after the last brick, which the columns alone would not
    // show.
    EXPECT_EQ(pc.random.State(), twin.State()) << "one random number per brick";

    EXPECT_EQ(state.BallX, 100);
    EXPECT_EQ(state.BallY, 10);
    EXPECT_EQ(state.Score, 0);
    EXPECT_EQ(state.Level, 1);
    EXPECT_EQ(state.LevelThreshold, 500);
    EXPECT_EQ(state.FloorY, 132);
    EXPECT_EQ(state.BrickTable[11].x, 0) << "only slots 1 to 10 are in play";
    EXPECT_EQ(sprites.BallSprite.Pixel(5, 5), 12);
  }
}

TEST(SetUpTest, SecondGameAfterRewindGetsTheSameSprites) {
  HeadlessHost host{HeadlessOptions{}};
  Platform pc(host);
  Session session;
  GameState state;
  const GameSprites first = SetUpGame(pc, session, state);
  // The first game read all 528 values, so this call already throws at the ball's first pixel,
  // before any start value is set.
  EXPECT_THROW(SetUpGame(pc, session, state), PlatformError)
      << "the sprite data must be rewound before the next game";
  session.Sprites.Rewind();
  const GameSprites second = SetUpGame(pc, session, state);
  EXPECT_EQ(second.BallSprite.bytes, first.BallSprite.bytes);
  EXPECT_EQ(second.BrickSprite.bytes, first.BrickSprite.bytes);
}

}  // namespace
}  // namespace qm::test
