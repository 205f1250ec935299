// What the screen shows as one image of palette indices with its palette, in the raster
// of its mode as a VGA drew it: the 320x200 frame buffer and DAC palette in graphics mode,
// the 40x25 text cells as 9x16 dots each, 360x400, in text mode. The window, the page,
// the runner's --shot and --gif and F12 all show this same image, at 4:3.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/text_font.h"
#include "platform/palette.h"
#include "platform/screen.h"

namespace qm {

inline constexpr int kTextRasterWidth = kTextColumns * kCellWidth;   // 360
inline constexpr int kTextRasterHeight = kTextRows * kCellHeight;    // 400

struct FrameImage {
  int width = kScreenWidth;
  int height = kScreenHeight;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenWidth * kScreenHeight);
  Palette palette{};  // in text mode entries 0-15 are the text colours, the rest black

  uint8_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  bool SameRaster(const FrameImage& other) const {
    return width == other.width && height == other.height;
  }
};

// The raster `mode` is shown in.
inline int RasterWidth(ScreenMode mode) {
  return mode == ScreenMode::Text ? kTextRasterWidth : kScreenWidth;
}
inline int RasterHeight(ScreenMode mode) {
  return mode == ScreenMode::Text ? kTextRasterHeight : kScreenHeight;
}

// The VGA blinks text at a 32nd of its 70 Hz frame rate: 16 frames on, 16 off, counted
// from the program's start, so every host shows the same blinking at the same moment.
inline constexpr double kBlinkHalfPeriod = 16.0 / 70.0;

// Whether blinking characters are shown at host time `now`.
bool BlinkOn(double now);
// When the blink next turns after `now`.
double NextBlinkChange(double now);
// Only text cells of colours 16-31 blink.
bool HasBlinkingCells(const Screen& screen);

// `blink_on` false hides the characters of blinking cells (colours 16-31), never their
// background.
void RenderFrame(const Screen& screen, FrameImage& out, bool blink_on = true);
// The picture as it stands at host time `now`, blinking included.
void RenderFrameAt(const Screen& screen, double now, FrameImage& out);

}  // namespace qm
