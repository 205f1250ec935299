// One frame on hand-made screens: falling, landing on brown, dying over white, the
// sideways moves and their bounds, the cheat moves, the keys that do nothing, the hold
// at row 120 and the pacing by silent tones.
#include "game/frame_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_test_support.h"
#include "platform/keyboard.h"
#include "platform/kit/keys.h"

namespace qm::test {
namespace {

constexpr int kMessageRow = 6;

TEST(FrameLoopTest, FrameShowsLabelsAndValuesBesideTheBox) {
  TestGame g;
  g.DrawBall(100, 50);
  ASSERT_TRUE(g.Frame());
  EXPECT_EQ(ScreenText(g.Screen(), 3, 35, 6), "SCORE ");
  EXPECT_EQ(ScreenText(g.Screen(), 4, 35, 6), " 0    ");
  EXPECT_EQ(ScreenText(g.Screen(), 5, 35, 6), "LEVEL ");
  EXPECT_EQ(ScreenText(g.Screen(), 6, 35, 6), " 1    ");
  EXPECT_EQ(CellColour(g.Screen(), 3, 35), kWhite);
  EXPECT_EQ(g.pc.screen.CursorRow(), 7);
}

TEST(FrameLoopTest, FreeBallFallsOneRowAndEarnsTheFallingScore) {
  struct Case {
    float rate;
    const char* shown_after_one_fall;
  };
  for (const Case c : {Case{0, " 0 "}, Case{3, " 4 "}, Case{5, " 7 "}, Case{8, " 12"}}) {
    SCOPED_TRACE(c.rate);
    TestGame g;
    g.state.Settings.ScoreRate = c.rate;
    g.DrawBricks();
    g.DrawBall(100, 50);
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, 51);
    EXPECT_EQ(g.state.BallX, 100);
    // The bricks rose a row before the ball fell.
    for (int i = 1; i <= kBricksInPlay; ++i) {
      EXPECT_EQ(g.state.BrickTable[i].y, 79 + 12 * (i - 1));
    }
    EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOfBallAndBricks(false)));
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(ScreenText(g.Screen(), 4, 35, 3), c.shown_after_one_fall);
  }
}

TEST(FrameLoopTest, LandsOnBrownInTheRowJustBelowOverThirteenColumns) {
  struct Case {
    int column;  // from BallX
    int colour;
    float ball_y_after;
  };
  const std::vector<Case> cases = {
      {0, kBrown, 49}, {6, kBrown, 49}, {12, kBrown, 49},  // lifted one row
      {-1, kBrown, 51}, {13, kBrown, 51},                  // outside the tested row
      {0, 9, 51},                                          // a brick over a white line
      {0, kWhite, 51},                                     // white right below only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " colour " << c.colour);
    TestGame g;
    g.state.Settings.ScoreRate = 8;
    g.DrawBricks();
    g.DrawBall(100, 50);
    g.pc.screen.SetPixel(100.0f + static_cast<float>(c.column), 62, static_cast<float>(c.colour));
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, c.ball_y_after);
    EXPECT_EQ(g.state.Score, c.ball_y_after > 50 ? 12 : 0) << "only a fall earns";
    Pixels model = g.ModelOfBallAndBricks(false);
    XorAt(model, 100 + c.column, 62, c.colour);
    EXPECT_TRUE(SameOutsideLabels(g.Screen(), model));
  }
}

TEST(FrameLoopTest, BallRidesARisingBrickWithoutEarning) {
  TestGame g;
  g.state.Settings.ScoreRate = 8;
  g.state.BrickTable[1] = {95, 62};  // its core starts one row below the ball's bottom
  g.DrawBricks();
  g.DrawBall(100, 50);
  for (int frame = 1; frame <= 5; ++frame) {
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BrickTable[1].y, 62 - frame);
    EXPECT_EQ(g.state.BallY, 50 - frame);
  }
  EXPECT_EQ(g.state.Score, 0);
  EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOfBallAndBricks(false)));
}

TEST(FrameLoopTest, DiesWhenWhiteLiesTwoRowsBelowTheBall) {
  struct Case {
    int column;
    int colour;
    bool dies;
  };
  for (const Case c : {Case{0, kWhite, true}, Case{12, kWhite, true}, Case{13, kWhite, false},
                       Case{-1, kWhite, false}, Case{0, 9, false}, Case{0, kBrown, false}}) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " colour " << c.colour);
    TestGame g;
    g.DrawBricks();
    g.DrawBall(100, 50);
    g.pc.screen.SetPixel(100.0f + static_cast<float>(c.column), 63, static_cast<float>(c.colour));
    EXPECT_EQ(g.Frame(), !c.dies);
    EXPECT_EQ(g.state.BallY, c.dies ? 50 : 51);
    // The bricks moved in the last frame too: the death test comes after them.
    EXPECT_EQ(g.state.BrickTable[1].y, 79);
  }
}

TEST(FrameLoopTest, OverTheFirstFloorLineTheBallDiesAtRow119) {
  TestGame g;
  DrawPlayfield(g.pc);
  g.DrawBricks();
  g.DrawBall(100, 117);
  EXPECT_TRUE(g.Frame());
  EXPECT_TRUE(g.Frame());
  EXPECT_EQ(g.state.BallY, 119);
  EXPECT_FALSE(g.Frame());
  EXPECT_EQ(g.state.BallY, 119);
  EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOfBallAndBricks(true)));
}

TEST(FrameLoopTest, BrownBesideTheBallBlocksTheMoveAndFreezesTheFrame) {
  struct Case {
    const char* key;
    int column;  // the tested column, from BallX
    int row;     // from BallY
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"a", 0, 1, true},   {"a", 0, 11, true},  {"a", 0, 0, false},  {"a", 0, 12, false},
      {"a", -1, 5, false}, {"d", 12, 1, true},  {"d", 12, 11, true}, {"d", 12, 0, false},
      {"d", 12, 12, false}, {"d", 11, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " column " << c.column << " row " << c.row);
    TestGame g;
    g.state.Settings.ScoreRate = 8;
    g.DrawBricks();
    g.DrawBall(100, 50);
    g.pc.screen.SetPixel(100.0f + static_cast<float>(c.column), 50.0f + static_cast<float>(c.row),
                         kBrown);
    const Pixels before = g.Screen();
    g.Type(c.key);
    g.Type(c.key);
    ASSERT_TRUE(g.Frame());
    ASSERT_TRUE(g.Frame());
    if (c.blocked) {
      // Neither the score nor the bricks nor the ball: nothing but the labels changed.
      EXPECT_TRUE(SameOutsideLabels(g.Screen(), before));
      EXPECT_EQ(ScreenText(g.Screen(), 4, 35, 2), "  ");
      EXPECT_EQ(g.state.BallX, 100);
      EXPECT_EQ(g.state.BallY, 50);
      EXPECT_EQ(g.state.BrickTable[1].y, 80);
    } else {
      EXPECT_EQ(g.state.BallX, std::string(c.key) == "a" ? 96 : 104);
      EXPECT_EQ(g.state.BrickTable[1].y, 78);
    }
  }
}

TEST(FrameLoopTest, SidewaysBoundsAtZeroAnd236) {
  struct Case {
    float x;
    const char* key;
    float x_after;
    bool goes_on;
    float y_after;
  };
  const std::vector<Case> cases = {
      {2, "a", 0, false, 50},     // onto the left wall, whose white kills at once
      {0, "a", 0, true, 50},      // no further: the frame ends there
      {236, "d", 236, true, 50},  // no further: the frame ends there
      {234, "d", 236, true, 51},  // the tested column 248 is short of the wall at 250
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " from " << c.x);
    TestGame g;
    DrawPlayfield(g.pc);
    g.DrawBricks();
    g.DrawBall(c.x, 50);
    g.Type(c.key);
    EXPECT_EQ(g.Frame(), c.goes_on);
    EXPECT_EQ(g.state.BallX, c.x_after);
    EXPECT_EQ(g.state.BallY, c.y_after);
    EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOfBallAndBricks(true)));
  }
}

TEST(FrameLoopTest, BallAtTheRightBoundFallsPastTheWall) {
  TestGame g;
  DrawPlayfield(g.pc);
  g.DrawBall(236, 50);
  for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(g.Frame()) << frame;
  EXPECT_EQ(g.state.BallY, 110);
}

TEST(FrameLoopTest, CheatMovesWithCheatFlagYes) {
  struct Case {
    const char* key;
    float y;
    float y_after;
    int floor_line;  // where a level-up in the same frame draws its line
  };
  const std::vector<Case> cases = {
      {"K", 50, 71, 124},   // 20 down without a test, then the fall
      {"K", 110, 120, 124}, // 20 down, then held at 120
      {"J", 50, 49, 124},   // 2 up, then the fall
      {"P", 50, 51, 131},   // the floor back at 132, so the next line is at 131
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " from " << c.y);
    TestGame g;
    g.session.CheatFlag = "yes";
    g.state.FloorY = 125;
    g.state.Score = 501;
    g.DrawBricks();
    g.DrawBall(100, c.y);
    g.Type(c.key);
    EXPECT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, c.y_after);
    EXPECT_EQ(ScreenText(g.Screen(), kMessageRow, 1, 18), std::string(18, ' '));
    for (int x = 1; x <= 250; ++x) {
      if (x >= g.state.BallX && x < g.state.BallX + 12) continue;  // drawn over the line
      ASSERT_EQ(g.pc.screen.ReadPixel(x, c.floor_line), kWhite) << x;
    }
    EXPECT_EQ(g.pc.screen.TextColour(), kWhite);
  }
}

TEST(FrameLoopTest, CheatMovesWithCheatFlagNoOnlyScold) {
  for (const char* key : {"K", "J", "P"}) {
    SCOPED_TRACE(key);
    TestGame g;
    g.state.FloorY = 125;
    g.state.Score = 501;
    g.DrawBricks();
    g.DrawBall(100, 60);
    g.Type(key);
    EXPECT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, 61);
    EXPECT_EQ(ScreenText(g.Screen(), kMessageRow, 1, 19), "CHEATING IS BAD!!! ");
    EXPECT_EQ(CellColour(g.Screen(), kMessageRow, 1), kBrown);
    // The floor stayed where the levels put it.
    EXPECT_EQ(g.pc.screen.ReadPixel(10, 124), kWhite);
    EXPECT_EQ(g.pc.screen.ReadPixel(10, 131), 0);
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(ScreenText(g.Screen(), 3, 35, 5), "SCORE");
    EXPECT_EQ(CellColour(g.Screen(), 3, 35), kBrown);
    EXPECT_EQ(CellColour(g.Screen(), 4, 36), kBrown);
  }
}

TEST(FrameLoopTest, TheScoldingLettersCarryTheBallLikeBrick) {
  TestGame g;
  g.DrawBricks();
  g.DrawBall(0, 20);  // the message covers pixel rows 40 to 47 from x 0
  g.Type("K");
  for (int frame = 0; frame < 40; ++frame) ASSERT_TRUE(g.Frame());
  // Falling freely the ball would be at row 60 by now.
  EXPECT_LE(g.state.BallY, 40 - 12 + 7) << "the brown letters hold the ball up";
  EXPECT_GE(g.state.BallY, 40 - 12 - 1);
}

TEST(FrameLoopTest, TopEndsTheGameBeforeTheBricksMove) {
  struct Case {
    const char* cheat_flag;
    const char* key;
    float y;
  };
  for (const Case c : {Case{"yes", "J", 7}, Case{"no", "", 5}}) {
    SCOPED_TRACE(c.y);
    TestGame g;
    g.session.CheatFlag = c.cheat_flag;
    g.state.BrickTable[1] = {95, 16};  // its core right under a ball at row 5
    g.DrawBricks();
    g.DrawBall(100, c.y);
    if (*c.key) g.Type(c.key);
    EXPECT_FALSE(g.Frame());
    EXPECT_EQ(g.state.BallY, 5);
    EXPECT_EQ(g.state.BrickTable[1].y, 16);
    EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOfBallAndBricks(false)));
  }
}

TEST(FrameLoopTest, KeysOtherThanTheFiveDoNothing) {
  const std::vector<std::string> keys = {
      "A", "D", "k", "j", "p", "x", " ",
      key::Extended(key::kLeft), key::Extended(key::kRight), key::Extended(key::kDown),
      key::Extended(key::kUp), key::Extended('J'),
  };
  for (const char* flag : {"yes", "no"}) {
    for (const std::string& key : keys) {
      SCOPED_TRACE(testing::Message() << flag << " key " << KeyName(key));
      TestGame g;
      g.session.CheatFlag = flag;
      g.state.FloorY = 125;
      g.state.Score = 501;
      g.DrawBricks();
      g.DrawBall(100, 50);
      g.Type(key);
      EXPECT_TRUE(g.Frame());
      EXPECT_EQ(g.pc.keyboard.Queued(), 0u);
      EXPECT_EQ(g.state.BallX, 100);
      EXPECT_EQ(g.state.BallY, 51);
      EXPECT_EQ(ScreenText(g.Screen(), kMessageRow, 1, 18), std::string(18, ' '));
      EXPECT_EQ(g.pc.screen.ReadPixel(10, 124), kWhite);
    }
  }
}

// Without the cheats nothing can lift a ball from row 120, so it is taken as fallen
// through the floor; with them "J" still can, and the hold stays.
TEST(FrameLoopTest, BallHeldAtRow120EndsTheGameUnlessCheating) {
  for (const char* flag : {"no", "yes"}) {
    SCOPED_TRACE(flag);
    TestGame g;
    g.session.CheatFlag = flag;
    DrawPlayfield(g.pc);
    g.pc.screen.DrawLine(1, 131, 250, 131, kWhite);
    g.state.FloorY = 131;
    g.state.BrickTable[1] = {90, 131};  // its core will cover both white lines under the ball
    g.DrawBricks();
    g.DrawBall(100, 118);
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, 119);
    ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, 120) << "the white under the ball showed as 9 through the brick";
    for (int x = 100; x <= 112; ++x) EXPECT_EQ(g.pc.screen.ReadPixel(x, 132), 9) << x;

    const bool cheating = std::string(flag) == "yes";
    EXPECT_EQ(g.Frame(), cheating);
    EXPECT_EQ(g.state.BallY, 120);
    Pixels background{};
    DrawBox(background);
    HorizontalLine(background, 1, 250, 131, kWhite);
    EXPECT_TRUE(SameOutsideLabels(g.Screen(), g.ModelOver(background)));
    if (!cheating) continue;
    for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(g.Frame());
    EXPECT_EQ(g.state.BallY, 120);
    // Lifted, the ball meets the rules again: the line at 131 is now two rows below it.
    g.Type("J");
    EXPECT_FALSE(g.Frame());
    EXPECT_EQ(g.state.BallY, 118);
  }
}

TEST(FrameLoopTest, EachFrameStartsWithASilentToneOfSpeedFactorTicks) {
  struct Case {
    float speed_factor;
    uint32_t periods;
  };
  for (const Case c : {Case{TestGame::kJustBelowHalf, 16}, Case{0.5f, 16}, Case{1.0f, 33}}) {
    SCOPED_TRACE(c.speed_factor);
    TestGame g;
    g.session.SpeedFactor = c.speed_factor;
    g.DrawBricks();
    g.DrawBall(100, 10);
    for (int frame = 0; frame < 6; ++frame) ASSERT_TRUE(g.Frame());
    const std::vector<Tone>& tones = g.host.Tones();
    ASSERT_EQ(tones.size(), 6u);
    for (size_t i = 0; i < tones.size(); ++i) {
      EXPECT_EQ(tones[i].frequency, 0);
      EXPECT_EQ(tones[i].periods, c.periods);
      if (i == 0) continue;
      EXPECT_NEAR(tones[i].start - tones[i - 1].start, c.periods / kTimerHz, 1e-9);
    }
  }
  EXPECT_NEAR(16 / kTimerHz, 0.02746, 0.000005);
}

}  // namespace
}  // namespace qm::test
