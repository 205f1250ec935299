// What the game's unit tests share: an emulated PC on the virtual-time host with a clear
// graphics screen and the captured sprites, a hand-drawn model of the screen to compare
// with, and reading text back from the pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/sprites.h"
#include "platform/font.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/screen_contents.h"
#include "tests/support/test_pc.h"

namespace qm::test {

// The ball as a player sees it: . is 0, r is 4 (red), L is 12 (light red).
inline constexpr std::array<const char*, 12> kBallPicture = {
    "............", "....rrrr....", "...rLLLLr...", "..rLLLLLLr..",
    ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.",
    "..rLLLLLLr..", "...rLLLLr...", "....rrrr....", "............",
};

inline void XorAt(Pixels& model, int x, int y, int colour) {
  model[static_cast<size_t>(y * kScreenWidth + x)] ^= static_cast<uint8_t>(colour);
}
inline void SetAt(Pixels& model, int x, int y, int colour) {
  model[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>(colour);
}

// The ball and the brick drawn by exclusive-or into a model, from their pictures rather
// than from the captured sprites.
inline void XorBall(Pixels& model, int x, int y) {
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      const char mark = kBallPicture[j][i];
      XorAt(model, x + i, y + j, mark == 'r' ? 4 : mark == 'L' ? 12 : 0);
    }
  }
}
inline void XorBrick(Pixels& model, int x, int y) {
  for (int j = 1; j <= 10; ++j) {
    for (int i = 1; i <= 30; ++i) XorAt(model, x + i, y + j, kBrown);
  }
}
inline void HorizontalLine(Pixels& model, int x1, int x2, int y, int colour) {
  for (int x = x1; x <= x2; ++x) SetAt(model, x, y, colour);
}
inline void VerticalLine(Pixels& model, int x, int y1, int y2, int colour) {
  for (int y = y1; y <= y2; ++y) SetAt(model, x, y, colour);
}
// The white box with its brown ground, as the set-up leaves it.
inline void DrawBox(Pixels& model) {
  HorizontalLine(model, 1, 250, 132, kWhite);
  for (int y = 133; y <= 182; ++y) HorizontalLine(model, 1, 250, y, kBrown);
  VerticalLine(model, 1, 1, 132, kWhite);
  VerticalLine(model, 250, 1, 132, kWhite);
}

// Every pixel but the labels and values beside the box (rows 3 to 6 from column 35),
// which a model of the ball and the bricks leaves out.
inline ::testing::AssertionResult SameOutsideLabels(const Pixels& actual,
                                                    const Pixels& model) {
  int differ = 0;
  int first_x = 0, first_y = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 272 && y >= 16 && y < 48) continue;
      if (PixelAt(actual, x, y) != PixelAt(model, x, y) && differ++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ, first (" << first_x << ", " << first_y << ") is "
         << int{PixelAt(actual, first_x, first_y)} << ", expected "
         << int{PixelAt(model, first_x, first_y)};
}

// The character in a text cell of the graphics screen (row and column from 1), found by
// its shape in the font: any non-zero pixel is ink. An unknown shape gives '?'.
inline char CellCharacter(const Pixels& pixels, int row, int column) {
  std::array<uint8_t, 8> shape{};
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      if (PixelAt(pixels, (column - 1) * 8 + i, (row - 1) * 8 + j) != 0) {
        shape[j] = static_cast<uint8_t>(shape[j] | (0x80 >> i));
      }
    }
  }
  if (shape == std::array<uint8_t, 8>{}) return ' ';
  for (int code = 1; code < 256; ++code) {
    if (Glyph(static_cast<uint8_t>(code)) == shape) return static_cast<char>(code);
  }
  return '?';
}
inline std::string ScreenText(const Pixels& pixels, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += CellCharacter(pixels, row, c);
  return text;
}
// The ink colour of a cell: its largest pixel value, 0 for a blank cell.
inline int CellColour(const Pixels& pixels, int row, int column) {
  int colour = 0;
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      colour = std::max(colour, PixelAt(pixels, (column - 1) * 8 + i, (row - 1) * 8 + j));
    }
  }
  return colour;
}

// A game screen built by hand: graphics mode, sprites captured, nothing drawn, the
// values the set-up would give, and the ten bricks parked outside the box to the right,
// where the ball never looks, unless a test places them.
class TestGame : public TestPc {
 public:
  static constexpr float kJustBelowHalf = 0.4998843f;  // a calibration around midday

  explicit TestGame(HeadlessOptions options = {}) : TestPc(std::move(options)) {
    pc.screen.SetScreenMode(ScreenMode::Graphics);
    sprites = CaptureSprites(pc, session.Sprites);
    session.SpeedFactor = kJustBelowHalf;
    state.Score = 0;
    state.Level = 1;
    state.LevelThreshold = 500;
    state.FloorY = 132;
    for (int i = 1; i <= kBricksInPlay; ++i) {
      state.BrickTable[i] = {282, 80 + 12.0f * static_cast<float>(i - 1)};
    }
  }

  bool Frame() { return RunFrame(pc, session, state, sprites); }
  const Pixels& Screen() const { return pc.screen.FrameBuffer(); }
  void DrawBall(float x, float y) {
    state.BallX = x;
    state.BallY = y;
    pc.screen.DrawImageXor(x, y, sprites.BallSprite);
  }
  void DrawBricks() {
    for (int i = 1; i <= kBricksInPlay; ++i) {
      pc.screen.DrawImageXor(state.BrickTable[i].x, state.BrickTable[i].y,
                             sprites.BrickSprite);
    }
  }
  // What the screen shows with the bricks and the ball, where the state says they are,
  // drawn by exclusive-or over a background.
  Pixels ModelOver(Pixels background) const {
    for (int i = 1; i <= kBricksInPlay; ++i) {
      XorBrick(background, static_cast<int>(state.BrickTable[i].x),
               static_cast<int>(state.BrickTable[i].y));
    }
    XorBall(background, static_cast<int>(state.BallX), static_cast<int>(state.BallY));
    return background;
  }
  Pixels ModelOfBallAndBricks(bool with_box) const {
    Pixels background{};
    if (with_box) DrawBox(background);
    return ModelOver(background);
  }
  void Type(const std::string& key_text) { EXPECT_TRUE(pc.keyboard.Type(key_text)); }

  Session session;
  GameState state;
  GameSprites sprites;
};

}  // namespace qm::test
