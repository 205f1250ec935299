// Turns the screen into the one picture every host shows: the frame buffer as it stands
// in graphics mode, or the text cells drawn as 9x16 dots with our 8x16 font in the 16
// text colours.
#include "platform/kit/frame_image.h"

#include <cmath>


namespace qm {

// The remainder is the place within one on-off cycle of 32/70 s, about 0.457. At 0.3 it is past
// the half period of 0.229, so the text is hidden; at 0.5 it is 0.043 and the text shows.
bool BlinkOn(double now) { return std::fmod(now, 2 * kBlinkHalfPeriod) < kBlinkHalfPeriod; }

// A time right on a turn gives the following one, because the floor counts the half period just
// begun. For 0.3 the floor is 1, so the answer is 2 half periods, about 0.457.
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
    const auto& frame = screen.FrameBuffer();
    out.width = kScreenWidth;
    out.height = kScreenHeight;
    // Assigning also resizes, so one image can be reused across changes of mode.
    out.pixels.assign(frame.begin(), frame.end());
    out.palette = screen.CurrentPalette();
    return;
  }
  out.width = kTextRasterWidth;
  out.height = kTextRasterHeight;
  // Old dots may survive the resize, but the loops below overwrite every one.
  out.pixels.resize(static_cast<size_t>(kTextRasterWidth) * kTextRasterHeight);
  // Clears entries 16-255, which could still hold colours from an earlier graphics frame.
  out.palette = Palette{};
  const std::array<Rgb6, 16>& colours = TextModeColours();
  for (size_t i = 0; i < 16; ++i) out.palette[i] = colours[i];

  const auto& cells = screen.TextCells();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = cells[static_cast<size_t>(row * kTextColumns + column)];
      const auto ink = static_cast<uint8_t>(cell.colour & 15);
      // Backgrounds have three bits: 12 is drawn as 4.
      const auto paper = static_cast<uint8_t>(cell.background & 7);
      const bool hidden = cell.colour >= 16 && !blink_on;
      const std::array<uint8_t, kCellHeight>& glyph = TallGlyph(cell.character);
      for (int j = 0; j < kCellHeight; ++j) {
        uint8_t* dots = &out.pixels[static_cast<size_t>((kCellHeight * row + j) * kTextRasterWidth +
                                                        kCellWidth * column)];
        const uint16_t bits =
            hidden ? 0 : CellRowBits(cell.character, glyph[static_cast<size_t>(j)]);
        // Bit 0x100 is the leftmost of nine dots and bit 1 the ninth; a hidden cell has no bits
        // set, so it is all paper.
        for (int i = 0; i < kCellWidth; ++i) dots[i] = (bits & (0x100 >> i)) ? ink : paper;
      }
    }
  }
}

}  // namespace qm
