// PrintAt's placing and its rounding of row and column, and WaitKey taking exactly one
// key, whether it is already waiting or still to come.

#include "platform/screen_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_host.h"

namespace qm {
namespace {

struct Pc {
  explicit Pc(HeadlessOptions options = {}) : host(std::move(options)), pc(host) {}
  HeadlessHost host;
  Platform pc;
};

std::string RowText(const Platform& pc, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += static_cast<char>(pc.screen.TextCells()[(row - 1) * kTextColumns + c - 1].character);
  }
  return text;
}

TEST(PrintAtTest, PrintsAtRowAndColumnAndEndsTheLine) {
  Pc m;
  m.pc.screen.SetTextColour(3);
  PrintAt(m.pc, "SCORE", 5, 15);
  EXPECT_EQ(RowText(m.pc, 5, 14, 7), " SCORE ");
  EXPECT_EQ(m.pc.screen.TextCells()[4 * kTextColumns + 14].colour, 3);
  EXPECT_EQ(m.pc.screen.CursorRow(), 6);
  EXPECT_EQ(m.pc.screen.CursorColumn(), 1);
}

TEST(PrintAtTest, RoundsRowAndColumnHalfToEven) {
  struct Case {
    float row, column;
    int want_row, want_column;
  };
  for (const Case& c : {Case{2.5f, 3.5f, 2, 4}, Case{4.5f, 10.5f, 4, 10},
                        Case{5.5f, 39.5f, 6, 40}, Case{7.4f, 0.6f, 7, 1},
                        Case{8.6f, 1.49f, 9, 1}}) {
    Pc m;
    PrintAt(m.pc, "#", c.row, c.column);
    const auto& cells = m.pc.screen.TextCells();
    EXPECT_EQ(cells[(c.want_row - 1) * kTextColumns + c.want_column - 1].character, '#')
        << "row " << c.row << " column " << c.column;
  }
}

TEST(PrintAtTest, AColumnThatRoundsOffTheScreenIsRefused) {
  // 0.5 goes to the even 0 and 25.5 to 26, neither of them on the screen.
  Pc m;
  EXPECT_THROW(PrintAt(m.pc, "x", 3, 0.5f), PlatformError);
  EXPECT_THROW(PrintAt(m.pc, "x", 25.5f, 1), PlatformError);
}

TEST(WaitKeyTest, AKeyAlreadyWaitingEndsItAndOnlyThatKeyGoes) {
  Pc m;
  m.pc.keyboard.Type("a");
  m.pc.keyboard.Type(key::Extended(key::kLeft));
  const double before = m.host.Now();
  WaitKey(m.pc);
  EXPECT_LT(m.host.Now() - before, 0.001);
  EXPECT_EQ(m.pc.keyboard.PollKey(), key::Extended(key::kLeft));
}

TEST(WaitKeyTest, WaitsForAKeyStillToCome) {
  HeadlessOptions options;
  options.keys = {{2.5, "q"}, {2.5, "r"}};
  options.until = 10;
  Pc m(options);
  WaitKey(m.pc);
  EXPECT_GE(m.host.Now(), 2.5);
  EXPECT_LT(m.host.Now(), 2.6);
  EXPECT_EQ(m.pc.keyboard.Queued(), 1u);
  EXPECT_EQ(m.pc.keyboard.PollKey(), "r");
}

TEST(WaitKeyTest, WithNoKeyItWaitsOnUntilTheRunEnds) {
  HeadlessOptions options;
  options.until = 10;
  Pc m(options);
  EXPECT_THROW(WaitKey(m.pc), HeadlessTimeUp);
}

}  // namespace
}  // namespace qm
