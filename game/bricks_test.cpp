// The score display and level-up, the rise and re-placement of the bricks, overlapping
// bricks, and the falling score.
#include "game/bricks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/game_test_support.h"
#include "platform/random.h"

namespace qm::test {
namespace {

// Columns 0 and 251 must stay black, so a line drawn one pixel too long at either end fails as
// surely as one with a gap.
bool RowIsWhiteAcrossTheBox(const Platform& pc, int y) {
  for (int x = 1; x <= 250; ++x) {
    if (pc.screen.ReadPixel(x, y) != kWhite) return false;
  }
  return pc.screen.ReadPixel(0, y) == 0 && pc.screen.ReadPixel(251, y) == 0;
}

TEST(ScoreDisplayTest, ShowsScoreAndLevelFromBeforeTheLevelUp) {
  TestGame g;
  g.state.Score = 501;
  // The step comes first, then the rate: the threshold goes from 500 to 500 + 750 = 1250, and the
  // bonus is 3 x 5 = 15.
  g.state.Settings = {750, 3};
  ShowScoreAndLevelUp(g.pc, g.state);
  EXPECT_EQ(ScreenText(g.Screen(), 4, 35, 6), " 501  ");
  EXPECT_EQ(ScreenText(g.Screen(), 6, 35, 6), " 1    ");
  EXPECT_TRUE(RowIsWhiteAcrossTheBox(g.pc, 131));
  EXPECT_EQ(g.state.Score, 516) << "the level-up adds ScoreRate x 5";
  EXPECT_EQ(g.state.LevelThreshold, 1250);

  // The second call prints what the first one left behind. The texts are printed before the level
  // is raised, so the screen runs one call behind the state.
  ShowScoreAndLevelUp(g.pc, g.state);
  EXPECT_EQ(ScreenText(g.Screen(), 4, 35, 6), " 516  ");
  EXPECT_EQ(ScreenText(g.Screen(), 6, 35, 6), " 2    ");
  EXPECT_EQ(g.pc.screen.ReadPixel(10, 130), 0) << "516 is not above 1250";
  EXPECT_EQ(g.state.FloorY, 131);
}

TEST(ScoreDisplayTest, LevelsUpOnlyAboveTheThresholdAndOncePerFrame) {
  struct Case {
    float score;
    float threshold;
    int level_ups;  // over three frames
    // The level as printed at the start of the third call, before that call can raise it: with
    // 5000 the screen says 3 while the state already holds 4.
    const char* level_shown_in_the_third;
  };
  // Step 100 and rate 8: a score far above every threshold still climbs one level a frame.
  for (const Case c : {Case{500, 500, 0, " 1"}, Case{499, 500, 0, " 1"},
                       Case{501, 500, 1, " 2"}, Case{5000, 500, 3, " 3"},
                       Case{590, 500, 2, " 3"}}) {
    SCOPED_TRACE(testing::Message() << c.score << " over " << c.threshold);
    TestGame g;
    g.state.Score = c.score;
    g.state.LevelThreshold = c.threshold;
    g.state.Settings = {100, 8};
    for (int frame = 0; frame < 3; ++frame) ShowScoreAndLevelUp(g.pc, g.state);
    EXPECT_EQ(g.state.FloorY, 132 - c.level_ups);
    EXPECT_EQ(g.state.Score, c.score + 40.0f * static_cast<float>(c.level_ups));
    // Three calls draw at most three lines, so row 128 must never be white; checking it catches a
    // line too many.
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(RowIsWhiteAcrossTheBox(g.pc, 132 - k), k <= c.level_ups) << "row " << 132 - k;
    }
    EXPECT_EQ(ScreenText(g.Screen(), 6, 35, 2), c.level_shown_in_the_third);
  }
}

TEST(ScoreDisplayTest, OnArrghTheFirstLevelComesAfter42Falls) {
  TestGame g;
  g.state.Settings = {100, 8};
  // Each fall earns 8 x 1.5 = 12. The score is shown before the fall is added, so the last call in
  // the loop still sees 41 x 12 = 492, and the 504 of fall 42 counts only in the call after the
  // loop.
  for (int fall = 1; fall <= 42; ++fall) {
    ShowScoreAndLevelUp(g.pc, g.state);
    ASSERT_EQ(g.state.FloorY, 132) << "fall " << fall;
    AddFallingScore(g.state);
  }
  EXPECT_EQ(g.state.Score, 504);
  ShowScoreAndLevelUp(g.pc, g.state);
  EXPECT_EQ(g.state.Score, 544);
  EXPECT_TRUE(RowIsWhiteAcrossTheBox(g.pc, 131));
  EXPECT_EQ(g.state.LevelThreshold, 600);
}

// The fraction is dropped at every fall and not saved up: at rate 3 two falls give 4 and then 8,
// where 2 x 4.5 would be 9.
TEST(FallingScoreTest, AddsScoreRateTimesOneAndAHalfRoundedDown) {
  struct Case {
    float rate;
    float from;
    float to;
  };
  for (const Case c : {Case{0, 0, 0}, Case{0, 17, 17}, Case{3, 0, 4}, Case{3, 4, 8},
                       Case{5, 0, 7}, Case{8, 544, 556}, Case{3, 515, 519}}) {
    GameState state;
    state.Settings.ScoreRate = c.rate;
    state.Score = c.from;
    AddFallingScore(state);
    EXPECT_EQ(state.Score, c.to) << "rate " << c.rate << " from " << c.from;
  }
}

TEST(BrickStepTest, BricksRiseOneRowAndOverlapsEraseExactly) {
  TestGame g;
  // Slots 1 and 2 overlap by 20 columns, where their cores cancel to 0.
  g.state.BrickTable[1] = {50, 80};
  g.state.BrickTable[2] = {60, 80};
  g.state.BrickTable[3] = {60, 85};
  // The step first XORs each brick at its old place to erase it, so the bricks must already be on
  // the screen; otherwise that XOR would draw them instead.
  g.DrawBricks();
  EXPECT_EQ(g.pc.screen.ReadPixel(55, 85), kBrown);
  EXPECT_EQ(g.pc.screen.ReadPixel(70, 84), 0);
  EXPECT_EQ(g.pc.screen.ReadPixel(85, 84), kBrown);
  EXPECT_EQ(g.pc.screen.ReadPixel(70, 88), kBrown) << "three cores over each other";
  for (int step = 1; step <= 3; ++step) {
    StepBricks(g.pc, g.state, g.sprites.BrickSprite);
    EXPECT_EQ(g.state.BrickTable[1].y, 80 - step);
    EXPECT_EQ(g.state.BrickTable[3].x, 60);
  }
  // The model is built from black with the bricks at their final places only, so any pixel left
  // over from the three steps shows up as a difference.
  Pixels model{};
  for (int i = 1; i <= kBricksInPlay; ++i) {
    XorBrick(model, static_cast<int>(g.state.BrickTable[i].x),
             static_cast<int>(g.state.BrickTable[i].y));
  }
  EXPECT_TRUE(SameOutsideLabels(g.Screen(), model));
  EXPECT_EQ(g.pc.random.State(), 327680u) << "no brick was placed anew";
}

TEST(BrickStepTest, BrickAtTheTopComesBackBelowTheFloorXFirst) {
  TestGame g;
  // A floor other than the usual 132 shows that the new row is counted from FloorY and not from a
  // fixed row.
  g.state.FloorY = 125;
  g.state.BrickTable[3] = {40, 11};
  g.state.BrickTable[5] = {100, 12};
  g.state.BrickTable[7] = {200, 11};
  g.DrawBricks();
  // A second generator on the same host, expected to start level with the game's own, predicts the
  // numbers the step will draw.
  Random twin(g.host);
  const auto column = [&] { return std::floor(twin.NextRandom() * 211.0f) + 1.0f; };
  const auto row = [&] { return std::floor(twin.NextRandom() * 10.0f) + 125.0f; };

  StepBricks(g.pc, g.state, g.sprites.BrickSprite);
  // The declarators are evaluated from left to right, which matches the step: slots in rising
  // order, the column before the row. Splitting or reordering them would pair the numbers wrongly.
  const float x3 = column(), y3 = row(), x7 = column(), y7 = row();
  EXPECT_EQ(g.state.BrickTable[3].x, x3);
  EXPECT_EQ(g.state.BrickTable[3].y, y3);
  EXPECT_EQ(g.state.BrickTable[7].x, x7);
  EXPECT_EQ(g.state.BrickTable[7].y, y7);
  EXPECT_EQ(g.state.BrickTable[5].y, 11) << "a brick at 12 rises once more first";
  EXPECT_EQ(g.pc.random.State(), twin.State()) << "two numbers per brick placed anew";
  Pixels model{};
  for (int i = 1; i <= kBricksInPlay; ++i) {
    XorBrick(model, static_cast<int>(g.state.BrickTable[i].x),
             static_cast<int>(g.state.BrickTable[i].y));
  }
  EXPECT_TRUE(SameOutsideLabels(g.Screen(), model)) << "the old bricks are gone";

  // Slot 5 now stands at 11, above the top row of 12, so it alone is placed anew and the twin
  // carries on with its next two numbers.
  StepBricks(g.pc, g.state, g.sprites.BrickSprite);
  const float x5 = column(), y5 = row();
  EXPECT_EQ(g.state.BrickTable[5].x, x5);
  EXPECT_EQ(g.state.BrickTable[5].y, y5);
  EXPECT_EQ(g.state.BrickTable[3].y, y3 - 1);
}

TEST(BrickStepTest, PlacedAnewBetween1And211AndFloorYTo9Below) {
  TestGame g;
  g.state.FloorY = 132;
  float lowest_x = 1000, highest_x = 0, lowest_y = 1000, highest_y = 0;
  // 4000 placements over 211 columns and 10 rows are enough to meet both ends of each range, so
  // the limits are checked as exact values.
  for (int round = 0; round < 400; ++round) {
    for (int i = 1; i <= kBricksInPlay; ++i) g.state.BrickTable[i].y = 11;
    g.DrawBricks();
    StepBricks(g.pc, g.state, g.sprites.BrickSprite);
    for (int i = 1; i <= kBricksInPlay; ++i) {
      lowest_x = std::min(lowest_x, g.state.BrickTable[i].x);
      highest_x = std::max(highest_x, g.state.BrickTable[i].x);
      lowest_y = std::min(lowest_y, g.state.BrickTable[i].y);
      highest_y = std::max(highest_y, g.state.BrickTable[i].y);
    }
    g.DrawBricks();  // off again, for the next round
  }
  EXPECT_EQ(lowest_x, 1);
  EXPECT_EQ(highest_x, 211);
  EXPECT_EQ(lowest_y, 132);
  EXPECT_EQ(highest_y, 141);
}

TEST(BrickStepTest, LineDrawnAcrossAPassingBrickKeepsAGapOfColour9) {
  TestGame g;
  DrawPlayfield(g.pc);
  g.state.BrickTable[1] = {60, 125};  // its core covers rows 126 to 135
  g.DrawBricks();
  g.state.Score = 501;
  ShowScoreAndLevelUp(g.pc, g.state);  // the line at 131, through the core
  // The line overwrites the core with white, so the next erasing XOR leaves white ^ brown, 15 ^ 6
  // = 9. Later steps flip those pixels in pairs and keep the 9. Twenty steps bring the brick to
  // row 105, well clear of 131.
  for (int step = 0; step < 20; ++step) StepBricks(g.pc, g.state, g.sprites.BrickSprite);
  for (int x = 1; x <= 250; ++x) {
    EXPECT_EQ(g.pc.screen.ReadPixel(x, 131), x >= 61 && x <= 90 ? 9 : kWhite) << x;
  }
}

}  // namespace
}  // namespace qm::test
