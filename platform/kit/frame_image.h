// What the screen shows as one 320x200 image of palette indices with its palette: the
// frame buffer and DAC palette in graphics mode, the text drawn with the font in text mode.
// The SDL window, the runner's --shot and F12 all show this same image.
#pragma once

#include <array>
#include <cstdint>

#include "platform/palette.h"
#include "platform/screen.h"

namespace qm {

struct FrameImage {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  Palette palette{};  // in text mode entries 0-15 are the text colours, the rest black
};

// The VGA blinks text at a 32nd of its 70 Hz frame rate: 16 frames on, 16 off, counted
// from the program's start, so every host shows the same blinking at the same moment.
inline constexpr double kBlinkHalfPeriod = 16.0 / 70.0;

// Whether blinking characters are shown at host time `now`.
bool BlinkOn(double now);
// When the blink next turns after `now`.
double NextBlinkChange(double now);
// Only text cells of colours 16-31 blink.
bool HasBlinkingCells(const Screen& screen);

// `blink_on` false hides the characters of blinking cells (colours 16-31).
void RenderFrame(const Screen& screen, FrameImage& out, bool blink_on = true);
// The picture as it stands at host time `now`, blinking included.
void RenderFrameAt(const Screen& screen, double now, FrameImage& out);

}  // namespace qm
