// The text mode's font: a shape of its own for every code but the blanks, and lines and
// blocks that meet the lines of the cells around them.
#include "platform/kit/text_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string>

namespace qm {
namespace {

bool Blank(const std::array<uint8_t, kCellHeight>& glyph) {
  for (uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

TEST(TextFontTest, EveryCodeButTheBlanksHasAShapeOfItsOwn) {
  std::map<std::array<uint8_t, kCellHeight>, int> seen;
  for (int code = 0; code < 256; ++code) {
    const auto& glyph = TallGlyph(static_cast<uint8_t>(code));
    const bool blank = code == 0 || code == ' ' || code == 0xFF;
    EXPECT_EQ(Blank(glyph), blank) << "code " << code;
    if (blank) continue;
    const auto [where, fresh] = seen.emplace(glyph, code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << where->second;
  }
}

TEST(TextFontTest, LettersStandOnOneBaseline) {
  // Capitals and digits end on row 12; a row below it is only for descenders.
  for (char c : std::string("ABCDEHIKLMNOPRSTUVWXZ0123456789acehikmnorsuvwxz")) {
    const auto& glyph = TallGlyph(static_cast<uint8_t>(c));
    EXPECT_NE(glyph[12], 0) << c;
    EXPECT_EQ(glyph[13] | glyph[14] | glyph[15], 0) << c;
  }
  for (char c : std::string("gjpqy")) {
    const auto& glyph = TallGlyph(static_cast<uint8_t>(c));
    EXPECT_NE(glyph[13] | glyph[14], 0) << c;
    EXPECT_EQ(glyph[15], 0) << c;
  }
}

// What leaves a box-drawing cell on each side: nothing, a single line or a double one.
enum Arm : char { kNone = '.', kSingle = 's', kDouble = 'd' };

// The dots a line of each kind occupies where it crosses a cell's edge: columns on the top
// and bottom rows (bit 7 column 0), rows on the left and right columns (bit 15 row 0).
uint16_t EdgeDots(Arm arm, bool across_rows) {
  switch (arm) {
    case kNone:
      return 0;
    case kSingle:
      return across_rows ? 0x18 : 0x0180;  // columns 3-4; rows 7-8
    case kDouble:
      return across_rows ? 0x24 : 0x0240;  // columns 2 and 5; rows 6 and 9
  }
  return 0;
}

uint16_t ColumnDots(const std::array<uint8_t, kCellHeight>& glyph, int column) {
  uint16_t dots = 0;
  for (int row = 0; row < kCellHeight; ++row) {
    if (glyph[static_cast<size_t>(row)] & (0x80 >> column)) {
      dots |= static_cast<uint16_t>(0x8000 >> row);
    }
  }
  return dots;
}

TEST(TextFontTest, BoxLinesLeaveEveryCellWhereTheNextOneTakesThemUp) {
  // Code, then the arm going up, down, left and right.
  const std::pair<int, std::string> kBoxes[] = {
      {0xB3, "ss.."}, {0xB4, "sss."}, {0xB5, "ssd."}, {0xB6, "dds."}, {0xB7, ".ds."},
      {0xB8, ".sd."}, {0xB9, "ddd."}, {0xBA, "dd.."}, {0xBB, ".dd."}, {0xBC, "d.d."},
      {0xBD, "d.s."}, {0xBE, "s.d."}, {0xBF, ".ss."}, {0xC0, "s..s"}, {0xC1, "s.ss"},
      {0xC2, ".sss"}, {0xC3, "ss.s"}, {0xC4, "..ss"}, {0xC5, "ssss"}, {0xC6, "ss.d"},
      {0xC7, "dd.s"}, {0xC8, "d..d"}, {0xC9, ".d.d"}, {0xCA, "d.dd"}, {0xCB, ".ddd"},
      {0xCC, "dd.d"}, {0xCD, "..dd"}, {0xCE, "dddd"}, {0xCF, "s.dd"}, {0xD0, "d.ss"},
      {0xD1, ".sdd"}, {0xD2, ".dss"}, {0xD3, "d..s"}, {0xD4, "s..d"}, {0xD5, ".s.d"},
      {0xD6, ".d.s"}, {0xD7, "ddss"}, {0xD8, "ssdd"}, {0xD9, "s.s."}, {0xDA, ".s.s"},
  };
  for (const auto& [code, arms] : kBoxes) {
    const auto& glyph = TallGlyph(static_cast<uint8_t>(code));
    const auto up = static_cast<Arm>(arms[0]), down = static_cast<Arm>(arms[1]);
    const auto left = static_cast<Arm>(arms[2]), right = static_cast<Arm>(arms[3]);
    EXPECT_EQ(glyph[0], EdgeDots(up, true)) << std::hex << code << " top";
    EXPECT_EQ(glyph[15], EdgeDots(down, true)) << std::hex << code << " bottom";
    EXPECT_EQ(ColumnDots(glyph, 0), EdgeDots(left, false)) << std::hex << code << " left";
    EXPECT_EQ(ColumnDots(glyph, 7), EdgeDots(right, false)) << std::hex << code << " right";
    // Only the codes whose lines run on to the right repeat their eighth column.
    EXPECT_EQ(RepeatsEighthColumn(static_cast<uint8_t>(code)), code >= 0xC0) << std::hex << code;
  }
}

TEST(TextFontTest, BlocksFillTheirPartOfTheCellToItsEdges) {
  struct Block {
    int code;
    int first_row, end_row;
    uint8_t columns;
  };
  const Block kBlocks[] = {
      {0xDB, 0, 16, 0xFF}, {0xDC, 8, 16, 0xFF}, {0xDD, 0, 16, 0xF0},
      {0xDE, 0, 16, 0x0F}, {0xDF, 0, 8, 0xFF},
  };
  for (const Block& b : kBlocks) {
    const auto& glyph = TallGlyph(static_cast<uint8_t>(b.code));
    for (int row = 0; row < kCellHeight; ++row) {
      const bool inside = row >= b.first_row && row < b.end_row;
      EXPECT_EQ(glyph[static_cast<size_t>(row)], inside ? b.columns : 0)
          << std::hex << b.code << " row " << std::dec << row;
    }
  }
}

TEST(TextFontTest, TheMenusTriangleIsSolidAndPointsRight) {
  const auto& t = TallGlyph(16);
  int previous_width = 0, widest = 0, top = -1, bottom = -1;
  for (int row = 0; row < kCellHeight; ++row) {
    if (t[static_cast<size_t>(row)] == 0) continue;
    if (top < 0) top = row;
    bottom = row;
  }
  ASSERT_GE(top, 0);
  for (int row = top; row <= bottom; ++row) {
    const uint8_t bits = t[static_cast<size_t>(row)];
    const int width = std::countl_one(bits);
    EXPECT_EQ(bits, static_cast<uint8_t>(0xFF << (8 - width))) << "gap in row " << row;
    EXPECT_EQ(bits, t[static_cast<size_t>(top + bottom - row)]) << "rows " << row;
    if (row <= (top + bottom) / 2) {
      EXPECT_GT(width, previous_width) << row;
      previous_width = width;
    }
    widest = std::max(widest, width);
  }
  EXPECT_GE(widest, 6);
}

}  // namespace
}  // namespace qm
