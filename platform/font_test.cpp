// The font draws every printable character and the triangle, each one its own shape.
#include "platform/font.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

bool Blank(const std::array<uint8_t, 8>& glyph) {
  for (uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

TEST(FontTest, PrintableCharactersAreDrawnAndNoTwoAlike) {
  std::map<std::array<uint8_t, 8>, int> seen;
  // Starts at 33 because the space, 32, is blank and would fail the check below.
  for (int code = 33; code <= 126; ++code) {
    EXPECT_FALSE(Blank(Glyph(code))) << "code " << code;
    // emplace keeps the earlier entry when the same eight rows are already there, so where->second
    // is the first code with that shape.
    const auto [where, fresh] = seen.emplace(Glyph(code), code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << where->second;
  }
  EXPECT_FALSE(Blank(Glyph(16)));
  EXPECT_FALSE(seen.contains(Glyph(16)));
}

TEST(FontTest, SpaceNulAndUndrawnCodesAreBlank) {
  for (int code : {0, 1, 15, 17, 31, 32, 127, 128, 200, 255}) {
    EXPECT_TRUE(Blank(Glyph(code))) << "code " << code;
  }
}

TEST(FontTest, TriangleIsSolidAndPointsRight) {
  const auto& t = Glyph(16);
  int previous_width = 0;
  // Rows 0 to 3 must each grow wider and equal rows 6 to 3, which makes row 3 the tip; row 7 is
  // not checked.
  for (int row = 0; row <= 3; ++row) {
    const int width = std::countl_one(t[row]);
    EXPECT_GT(width, previous_width) << row;
    // A width of 3 gives 0xFF << 5, cut to 0xE0: any pixel set beyond the leading run fails.
    EXPECT_EQ(t[row], static_cast<uint8_t>(0xFF << (8 - width))) << "gap in row " << row;
    EXPECT_EQ(t[row], t[6 - row]) << "rows " << row << " and " << 6 - row;
    previous_width = width;
  }
}

}  // namespace
}  // namespace qm
