// What the hosts show: the frame buffer with the DAC colours in graphics mode, and the
// text cells as 9x16 dots of our 8x16 font, blinking included, in text mode.
#include "platform/kit/frame_image.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(FrameImageTest, GraphicsShowsTheFrameBufferWithTheDacColours) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics);
  screen.SetPixel(3, 4, 200);
  screen.SetPixel(319, 199, 7);
  screen.WritePort(0x3C8, 200);
  for (uint8_t v : {1, 2, 3}) screen.WritePort(0x3C9, v);
  FrameImage image;
  RenderFrame(screen, image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  const auto& frame = screen.FrameBuffer();
  EXPECT_EQ(image.pixels, std::vector<uint8_t>(frame.begin(), frame.end()));
  EXPECT_EQ(image.At(3, 4), 200);
  EXPECT_EQ(image.At(319, 199), 7);
  EXPECT_EQ(image.palette[200], (Rgb6{1, 2, 3}));
  EXPECT_EQ(image.palette[40], DefaultPalette()[40]);
}

// The dot a VGA shows at column `i` (0-8) of row `j` of a cell holding `code`, written
// out from the glyph's own rows.
bool DotOn(uint8_t code, int i, int j) {
  const uint8_t row = TallGlyph(code)[static_cast<size_t>(j)];
  if (i < 8) return (row & (0x80 >> i)) != 0;
  const bool line_drawing = code >= 0xC0 && code <= 0xDF;
  return line_drawing && (row & 1) != 0;
}

TEST(FrameImageTest, EveryCodeIsItsGlyphAndANinthColumnInTheCellsColours) {
  // Every code in a cell of its own, in colours that change from code to code, every
  // other one blinking; rows 1 to 7 of the screen.
  Screen screen;
  auto ink_of = [](int code) { return 1 + code % 15; };
  auto paper_of = [](int code) { return (code * 7) % 16; };  // shown AND 7
  for (int code = 0; code < 256; ++code) {
    screen.MoveCursor(static_cast<float>(1 + code / 40), static_cast<float>(1 + code % 40));
    screen.SetTextColour(static_cast<float>(ink_of(code) + (code % 2 ? 16 : 0)));
    screen.SetTextBackground(static_cast<float>(paper_of(code)));
    screen.WriteText(std::string(1, static_cast<char>(code)));
  }

  for (bool blink_on : {true, false}) {
    FrameImage image;
    image.pixels.assign(image.pixels.size(), 99);
    image.palette.fill(Rgb6{1, 1, 1});
    RenderFrame(screen, image, blink_on);
    ASSERT_EQ(image.width, 360);
    ASSERT_EQ(image.height, 400);
    ASSERT_EQ(image.pixels.size(), 360u * 400u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(image.palette[i], TextModeColours()[i]);
    EXPECT_EQ(image.palette[16], (Rgb6{}));
    EXPECT_EQ(image.palette[255], (Rgb6{}));

    for (int code = 0; code < 256; ++code) {
      const int x0 = 9 * (code % 40), y0 = 16 * (code / 40);
      const bool shown = code % 2 == 0 || blink_on;
      const int ink = ink_of(code), paper = paper_of(code) & 7;
      int wrong = 0;
      for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 9; ++i) {
          const bool on = shown && DotOn(static_cast<uint8_t>(code), i, j);
          wrong += image.At(x0 + i, y0 + j) != (on ? ink : paper);
        }
      }
      EXPECT_EQ(wrong, 0) << "code " << code << " blink " << blink_on;
    }
    // The cells nobody wrote: blank in 7 on 0.
    EXPECT_EQ(image.At(9 * 16, 16 * 6), 0);
    EXPECT_EQ(image.At(359, 399), 0);
  }
}

TEST(FrameImageTest, TheRasterFollowsTheModeBothWays) {
  Screen screen;
  FrameImage image;
  screen.PrintText(std::string(1, static_cast<char>(0xDB)));  // a full block in 7 on 0
  RenderFrame(screen, image);
  EXPECT_EQ(image.width, 360);
  EXPECT_EQ(image.At(8, 15), 7) << "the block runs on into the ninth column";
  screen.SetScreenMode(ScreenMode::Graphics);
  screen.SetPixel(0, 0, 15);
  RenderFrame(screen, image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.pixels.size(), 320u * 200u);
  EXPECT_EQ(image.At(0, 0), 15);
  EXPECT_EQ(image.At(8, 15), 0);
  screen.SetScreenMode(ScreenMode::Text);
  RenderFrame(screen, image);
  EXPECT_EQ(image.width, 360);
  EXPECT_EQ(image.pixels.size(), 360u * 400u);
  EXPECT_EQ(image.At(0, 0), 0);
}

}  // namespace
}  // namespace qm
