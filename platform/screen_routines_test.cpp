// PrintAt's placing and its rounding of row and column, and WaitKey taking exactly one
// key, whether it is already waiting or still to come.

#include "platform/screen_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_pc.h"

namespace qm {
namespace {

TEST(PrintAtTest, PrintsAtRowAndColumnAndEndsTheLine) {
  TestPc m;
  m.pc.screen.SetTextColour(3);
  PrintAt(m.pc, "SCORE", 5, 15);
  // Seven cells from column 14 take in the blank on either side of the five letters, so a shift by
  // one column would show.
  EXPECT_EQ(m.Text(5, 14, 7), " SCORE ");
  EXPECT_EQ(m.Cell(5, 15).colour, 3);
  EXPECT_EQ(m.pc.screen.CursorRow(), 6);
  EXPECT_EQ(m.pc.screen.CursorColumn(), 1);
}

TEST(PrintAtTest, RoundsRowAndColumnHalfToEven) {
  struct Case {
    float row, column;
    int want_row, want_column;
  };
  // 2.5 going to 2 and 3.5 to 4 tells half-to-even from rounding halves up, which would give 3 and
  // 4.
  for (const Case& c : {Case{2.5f, 3.5f, 2, 4}, Case{4.5f, 10.5f, 4, 10},
                        Case{5.5f, 39.5f, 6, 40}, Case{7.4f, 0.6f, 7, 1},
                        Case{8.6f, 1.49f, 9, 1}}) {
    TestPc m;
    PrintAt(m.pc, "#", c.row, c.column);
    EXPECT_EQ(m.Cell(c.want_row, c.want_column).character, '#')
        << "row " << c.row << " column " << c.column;
  }
}

TEST(PrintAtTest, AColumnThatRoundsOffTheScreenIsRefused) {
  // 0.5 goes to the even 0 and 25.5 to 26, neither of them on the screen.
  TestPc m;
  // MoveCursor throws before PrintText is reached, so nothing is printed.
  EXPECT_THROW(PrintAt(m.pc, "x", 3, 0.5f), PlatformError);
  EXPECT_THROW(PrintAt(m.pc, "x", 25.5f, 1), PlatformError);
}

TEST(WaitKeyTest, AKeyAlreadyWaitingEndsItAndOnlyThatKeyGoes) {
  TestPc m;
  m.pc.keyboard.Type("a");
  m.pc.keyboard.Type(key::Extended(key::kLeft));
  const double before = m.host.Now();
  WaitKey(m.pc);
  EXPECT_LT(m.host.Now() - before, 0.001);
  // The second key must still come out whole, which shows that the wait polled no further than the
  // first.
  EXPECT_EQ(m.pc.keyboard.PollKey(), key::Extended(key::kLeft));
}

TEST(WaitKeyTest, WaitsForAKeyStillToCome) {
  HeadlessOptions options;
  // Both keys are due at the same moment, so "r" is already queued when "q" ends the wait.
  options.keys = {{2.5, "q"}, {2.5, "r"}};
  options.until = 10;
  TestPc m(options);
  WaitKey(m.pc);
  EXPECT_GE(m.host.Now(), 2.5);
  EXPECT_LT(m.host.Now(), 2.6);
  EXPECT_EQ(m.pc.keyboard.Queued(), 1u);
  EXPECT_EQ(m.pc.keyboard.PollKey(), "r");
}

TEST(WaitKeyTest, WithNoKeyItWaitsOnUntilTheRunEnds) {
  HeadlessOptions options;
  options.until = 10;
  TestPc m(options);
  // The loop in NextKey has no exit of its own without a key; the host's exception at 10 seconds
  // is what leaves it.
  EXPECT_THROW(WaitKey(m.pc), HeadlessTimeUp);
}

}  // namespace
}  // namespace qm
