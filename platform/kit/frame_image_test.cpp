// What the hosts show: the frame buffer with the DAC colours in graphics mode, and the
// text cells drawn with the font, blinking included, in text mode.
#include "platform/kit/frame_image.h"

#include <gtest/gtest.h>

#include "platform/font.h"

namespace qm {
namespace {

TEST(FrameImageTest, GraphicsShowsTheFrameBufferWithTheDacColours) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics);
  screen.SetPixel(3, 4, 200);
  screen.WritePort(0x3C8, 200);
  for (uint8_t v : {1, 2, 3}) screen.WritePort(0x3C9, v);
  FrameImage image;
  RenderFrame(screen, image);
  EXPECT_EQ(image.pixels, screen.FrameBuffer());
  EXPECT_EQ(image.palette[200], (Rgb6{1, 2, 3}));
  EXPECT_EQ(image.palette[40], DefaultPalette()[40]);
}

TEST(FrameImageTest, TextCellsAreDrawnWithTheFontInTheTextColours) {
  Screen screen;
  screen.SetTextColour(30);     // yellow, blinking
  screen.SetTextBackground(12);  // shown as red
  screen.MoveCursor(2, 3);
  screen.WriteText("A");
  screen.SetTextColour(9);
  screen.WriteText("g");

  for (bool blink_on : {true, false}) {
    FrameImage image;
    image.pixels.fill(99);
    image.palette.fill(Rgb6{1, 1, 1});
    RenderFrame(screen, image, blink_on);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image.palette[i], TextModeColours()[i]);
    EXPECT_EQ(image.palette[16], (Rgb6{}));
    EXPECT_EQ(image.palette[255], (Rgb6{}));

    for (int cell = 0; cell < 2; ++cell) {
      const auto& glyph = Glyph(cell == 0 ? 'A' : 'g');
      const bool shown = cell == 1 || blink_on;
      const uint8_t ink = cell == 0 ? 14 : 9;
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          const bool on = shown && (glyph[j] & (0x80 >> i));
          const int x = 8 * (2 + cell) + i, y = 8 + j;
          ASSERT_EQ(image.pixels[y * kScreenWidth + x], on ? ink : 4)
              << "blink " << blink_on << " cell " << cell << " at " << i << "," << j;
        }
      }
    }
    EXPECT_EQ(image.pixels[8 * kScreenWidth + 8 * 4], 0);  // untouched cells: black
    EXPECT_EQ(image.pixels[199 * kScreenWidth + 319], 0);
  }
}

}  // namespace
}  // namespace qm
