// The marks over the picture: read back from the mask as letters of our font, in their
// place, gone when their time is over, never more than one line per name.
#include "platform/kit/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/kit/text_font.h"

namespace qm {
namespace {

// The letters of one line of marks whose letters start at pixel row `top`: they stand
// three pixels inside the shade's left edge, and any ink is a letter's pixel, of the 8x8
// font over the graphics screen's raster, of the 8x16 one over the text screen's.
std::string InkText(const OverlayMask& mask, int top) {
  const bool tall = mask.height == 400;
  const int rows = tall ? 16 : 8;
  auto at = [&](int x, int y) { return mask.At(x, y); };
  int left = 0;
  while (left < mask.width && at(left, top) == MarkPixel::kPicture) ++left;
  int right = left;
  while (right < mask.width && at(right, top) != MarkPixel::kPicture) ++right;
  std::string text;
  for (int x0 = left + 3; x0 + 8 <= right - 3; x0 += 8) {
    std::array<uint8_t, 16> shape{};
    for (int j = 0; j < rows; ++j) {
      for (int b = 0; b < 8; ++b) {
        if (at(x0 + b, top + j) == MarkPixel::kInk) {
          shape[static_cast<size_t>(j)] |= static_cast<uint8_t>(0x80 >> b);
        }
      }
    }
    char found = shape == std::array<uint8_t, 16>{} ? ' ' : '?';
    for (int code = 33; code < 127; ++code) {
      const auto c = static_cast<uint8_t>(code);
      std::array<uint8_t, 16> glyph{};
      for (size_t j = 0; j < static_cast<size_t>(rows); ++j) {
        glyph[j] = tall ? TallGlyph(c)[j] : Glyph(c)[j];
      }
      if (glyph == shape) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}

TEST(OverlayTest, NoMarkLeavesThePictureAsItIs) {
  Overlay overlay;
  OverlayMask mask;
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(mask, OverlayMask{});
  EXPECT_TRUE(overlay.Empty());
  EXPECT_EQ(overlay.NextExpiry(), Overlay::kForever);
}

TEST(OverlayTest, AMarkStandsInTheMiddleInInkOnItsShade) {
  Overlay overlay;
  overlay.Put("pause", "Paused");
  OverlayMask mask;
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  // One line of 8 + 2 * 3 rows in the middle of the 200.
  EXPECT_EQ(mask.first_row, 93);
  EXPECT_EQ(mask.end_row, 107);
  EXPECT_EQ(InkText(mask, 96), "Paused");
  int shade = 0, ink = 0, outside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const MarkPixel p = mask.At(x, y);
      if (p == MarkPixel::kShade) ++shade;
      if (p == MarkPixel::kInk) ++ink;
      if (p != MarkPixel::kPicture && (y < mask.first_row || y >= mask.end_row)) ++outside;
    }
  }
  EXPECT_EQ(shade + ink, (6 * 8 + 6) * 14);  // the shade covers the whole line's box
  EXPECT_GT(ink, 0);
  EXPECT_EQ(outside, 0);
}

TEST(OverlayTest, OverTheTextScreenAMarkTakesItsTallerFontAndStandsAsLarge) {
  Overlay overlay;
  overlay.Put("pause", "Paused");
  OverlayMask mask;
  overlay.Draw(mask, 360, 400);
  ASSERT_EQ(mask.width, 360);
  ASSERT_EQ(mask.height, 400);
  // One line of 16 + 2 * 6 rows in the middle of the 400, twice the graphics screen's,
  // and only those rows kept.
  EXPECT_EQ(mask.first_row, 186);
  EXPECT_EQ(mask.end_row, 214);
  EXPECT_EQ(mask.pixels.size(), 360u * 28u);
  EXPECT_EQ(InkText(mask, 192), "Paused");
  const int left = (360 - (6 * 8 + 6)) / 2;
  EXPECT_EQ(mask.At(left - 1, 190), MarkPixel::kPicture);
  EXPECT_NE(mask.At(left, 190), MarkPixel::kPicture);
  // Back over the graphics screen, the same mark as ever.
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(mask.pixels.size(), 320u * 14u);
  EXPECT_EQ(InkText(mask, 96), "Paused");
}

TEST(OverlayTest, MarksStackByNameAndGoWhenTheirTimeIsOver) {
  Overlay overlay;
  overlay.Put("pause", "Paused");
  overlay.Put("volume", "Volume 70%", 5.0);
  overlay.Put("volume", "Volume 80%", 6.0);  // the same line, a new text and time
  EXPECT_EQ(overlay.NextExpiry(), 6.0);
  OverlayMask mask;
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(mask.end_row - mask.first_row, 2 * 14 + 2);
  EXPECT_EQ(InkText(mask, mask.first_row + 3), "Paused");
  EXPECT_EQ(InkText(mask, mask.first_row + 14 + 2 + 3), "Volume 80%");

  const uint64_t before = overlay.Generation();
  EXPECT_FALSE(overlay.Expire(5.9));
  EXPECT_EQ(overlay.Generation(), before);
  EXPECT_TRUE(overlay.Expire(6.0));
  EXPECT_NE(overlay.Generation(), before);
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(InkText(mask, 96), "Paused");

  overlay.TakeDown("pause");
  EXPECT_TRUE(overlay.Empty());
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(mask, OverlayMask{});
}

TEST(OverlayTest, ALongLineIsCutToWhatFitsInItsShade) {
  Overlay overlay;
  overlay.Put("shot", std::string(60, 'W'));
  OverlayMask mask;
  overlay.Draw(mask, kScreenWidth, kScreenHeight);
  EXPECT_EQ(InkText(mask, 96), std::string(Overlay::kMaxLetters, 'W'));
  // The shade stays inside the picture.
  EXPECT_EQ(mask.At(0, 96), MarkPixel::kPicture);
  EXPECT_EQ(mask.At(kScreenWidth - 1, 96), MarkPixel::kPicture);
}

TEST(OverlayTest, ANoticeLongerThanALineIsBrokenAtItsSpaces) {
  const std::string x38(Overlay::kMaxLetters, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"Paused", {"Paused"}},
      {x38, {x38}},
      {"waiting for another game to finish with the record",
       {"waiting for another game to finish", "with the record"}},
      // A space just past the line's end, or at it.
      {x38 + " and more", {x38, "and more"}},
      {"a " + x38, {"a", x38}},
      // One word longer than a line is cut where the line ends, and goes on below.
      {x38 + "yz", {x38, "yz"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkLines(c.text), c.lines) << c.text;
}

// A copy kept by the rows that can differ is the mask itself, whichever of the two has
// marks, one line or two, on either raster.
TEST(OverlayTest, ACopyFromAnotherMaskIsThatMask) {
  auto mask_of = [](std::vector<std::string> lines, int width, int height) {
    Overlay overlay;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string name = "m";
      name.append(std::to_string(i));
      overlay.Put(name, lines[i]);
    }
    OverlayMask mask;
    overlay.Draw(mask, width, height);
    return mask;
  };
  const std::vector<OverlayMask> masks = {
      mask_of({}, kScreenWidth, kScreenHeight),
      mask_of({"Paused"}, kScreenWidth, kScreenHeight),
      mask_of({"Volume 40%", "lock"}, kScreenWidth, kScreenHeight),
      mask_of({"Link to the run copied"}, kScreenWidth, kScreenHeight),
      mask_of({"Paused"}, 360, 400),
      mask_of({}, 360, 400),
  };
  for (size_t from = 0; from < masks.size(); ++from) {
    for (size_t to = 0; to < masks.size(); ++to) {
      OverlayMask copy = masks[to];
      copy = masks[from];
      EXPECT_TRUE(copy == masks[from]) << "mask " << to << " made mask " << from;
    }
  }
}

}  // namespace
}  // namespace qm
