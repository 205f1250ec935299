// Turns the screen into the one picture every host shows: the frame buffer as it stands
// in graphics mode, or the text cells drawn with our font in the 16 text colours.
#include "platform/kit/frame_image.h"

#include <cmath>

#include "platform/font.h"

namespace qm {

// Blinking depends only on the time passed in, so a host can ask for the current phase, when it
// next turns and whether any cell needs it. RenderFrameAt turns the time into a phase for
// RenderFrame, which copies the frame buffer in graphics mode or draws the text cells otherwise.
// Nothing is kept between calls.
bool BlinkOn(double now) { return std::fmod(now, 2 * kBlinkHalfPeriod) < kBlinkHalfPeriod; }

// At 0.3 s, 0.3 / 0.2286 floors to 1, so the next turn is at two half periods, about 0.457 s.
double NextBlinkChange(double now) {
  return (std::floor(now / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
}

bool HasBlinkingCells(const Screen& screen) {
  if (screen.Mode() != ScreenMode::Text) return false;
  for (const TextCell& cell : screen.TextCells()) {
    if (cell.colour >= 16) return true;
  }
  return false;
}

void RenderFrameAt(const Screen& screen, double now, FrameImage& out) {
  RenderFrame(screen, out, BlinkOn(now));
}

void RenderFrame(const Screen& screen, FrameImage& out, bool blink_on) {
  if (screen.Mode() == ScreenMode::Graphics) {
    out.pixels = screen.FrameBuffer();
    out.palette = screen.CurrentPalette();
    return;
  }
  out.palette = Palette{};
  const std::array<Rgb6, 16>& colours = TextModeColours();
  for (int i = 0; i < 16; ++i) out.palette[i] = colours[i];

  const auto& cells = screen.TextCells();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = cells[row * kTextColumns + column];
      // Colour 30 gives ink 14 and, being 16 or more, blinks; background 12 gives paper 4.
      const uint8_t ink = cell.colour & 15;
      const uint8_t paper = cell.background & 7;
      const bool hidden = cell.colour >= 16 && !blink_on;
      const std::array<uint8_t, 8>& glyph = Glyph(cell.character);
      for (int j = 0; j < 8; ++j) {
        uint8_t* pixels = &out.pixels[(8 * row + j) * kScreenWidth + 8 * column];
        // A hidden character becomes all paper, so its background stays.
        const uint8_t bits = hidden ? 0 : glyph[j];
        for (int i = 0; i < 8; ++i) pixels[i] = (bits & (0x80 >> i)) ? ink : paper;
      }
    }
  }
}

}  // namespace qm
