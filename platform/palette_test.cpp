// The default colours of mode 13h at the places the game and the title picture use, and
// the text colours.
#include "platform/palette.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Past the 16 EGA colours and 16 greys, an index is 32 + 24 * wheel + step. Entry 227 is wheel 8,
// step 3: red has climbed to level 15 while green stays at 11 and blue at 16.
TEST(PaletteTest, DefaultPaletteLandmarks) {
  const Palette& p = DefaultPalette();
  const struct {
    int index;
    Rgb6 colour;
  } landmarks[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 42}},     {4, {42, 0, 0}},     {6, {42, 21, 0}},
      {7, {42, 42, 42}},    {8, {21, 21, 21}},   {9, {21, 21, 63}},   {12, {63, 21, 21}},
      {15, {63, 63, 63}},   {16, {0, 0, 0}},     {17, {5, 5, 5}},     {23, {24, 24, 24}},
      {31, {63, 63, 63}},   {32, {0, 0, 63}},    {33, {16, 0, 63}},   {35, {47, 0, 63}},
      {36, {63, 0, 63}},    {37, {63, 0, 47}},   {40, {63, 0, 0}},    {41, {63, 16, 0}},
      {44, {63, 63, 0}},    {45, {47, 63, 0}},   {48, {0, 63, 0}},    {49, {0, 63, 16}},
      {52, {0, 63, 63}},    {53, {0, 47, 63}},   {55, {0, 16, 63}},   {56, {31, 31, 63}},
      {60, {63, 31, 63}}, {64, {63, 31, 31}},   {80, {45, 45, 63}},  {103, {45, 49, 63}}, {104, {0, 0, 28}},
      {116, {28, 28, 0}},   {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
      {200, {8, 8, 16}},    {224, {11, 11, 16}}, {227, {15, 11, 16}}, {247, {11, 12, 16}},
      {248, {0, 0, 0}},     {255, {0, 0, 0}},
  };
  for (const auto& l : landmarks) {
    EXPECT_EQ(p[l.index], l.colour) << "entry " << l.index;
  }
  // Covers the entries between the landmarks too. A component of 64 would scale to 259 in To8Bit
  // and wrap to 3 in its byte.
  for (const Rgb6& c : p) {
    ASSERT_LE(c.r, 63);
    ASSERT_LE(c.g, 63);
    ASSERT_LE(c.b, 63);
  }
}

// The text colours must stay equal to the palette's start, which is filled from the same table.
TEST(PaletteTest, TextColoursAreTheFirstSixteen) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(TextModeColours()[i], DefaultPalette()[i]) << i;
}

// Adding 31, just under half of 63, turns the integer division into rounding: 1 gives 286 / 63,
// cut to 4.
TEST(PaletteTest, SixBitValuesScaleToTheFullByte) {
  EXPECT_EQ(To8Bit(0), 0);
  EXPECT_EQ(To8Bit(21), 85);
  EXPECT_EQ(To8Bit(42), 170);
  EXPECT_EQ(To8Bit(63), 255);
  EXPECT_EQ(To8Bit(1), 4);  // 4.05
  EXPECT_EQ(To8Bit(5), 20);  // 20.24
}

}  // namespace
}  // namespace qm
