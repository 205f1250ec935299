// The built-in sprite colours: the ball disc read column by column, then the brick read
// row by row, and a list that must be rewound between games.

#include "game/sprite_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/errors.h"

namespace qm {
namespace {

// The ball as a player sees it, one string per row: . is 0, r is 4 (red), L is 12.
constexpr std::array<const char*, 12> kBallRows = {
    "............", "....rrrr....", "...rLLLLr...", "..rLLLLLLr..",
    ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.",
    "..rLLLLLLr..", "...rLLLLr...", "....rrrr....", "............",
};

int BallColour(char mark) { return mark == 'r' ? 4 : mark == 'L' ? 12 : 0; }

TEST(SpriteDataTest, BallComesColumnByColumnThenBrickRowByRow) {
  SpriteData data;
  for (int x = 0; x < 12; ++x) {
    for (int y = 0; y < 12; ++y) {
      EXPECT_EQ(data.Read(), BallColour(kBallRows[y][x])) << "ball x=" << x + 1
                                                          << " y=" << y + 1;
    }
  }
  for (int y = 1; y <= 12; ++y) {
    for (int x = 1; x <= 32; ++x) {
      const bool core = y >= 2 && y <= 11 && x >= 2 && x <= 31;
      EXPECT_EQ(data.Read(), core ? 6 : 0) << "brick x=" << x << " y=" << y;
    }
  }
}

TEST(SpriteDataTest, RewindGivesTheSameListAgain) {
  SpriteData data;
  std::array<float, SpriteData::kSize> first{};
  for (float& v : first) v = data.Read();
  data.Rewind();
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(data.Read(), first[i]) << "value " << i;
  }
}

TEST(SpriteDataTest, ReadingPastTheEndIsAnErrorNotGarbage) {
  SpriteData data;
  for (size_t i = 0; i < SpriteData::kSize; ++i) data.Read();
  // A failed read does not move on either: the next one fails the same way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      data.Read();
      FAIL() << "a value past the end was read";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.message, "Out of DATA");
    }
  }
}

}  // namespace
}  // namespace qm
