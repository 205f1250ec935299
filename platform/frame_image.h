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

// `blink_on` false hides the characters of blinking cells (colours 16-31).
void RenderFrame(const Screen& screen, FrameImage& out, bool blink_on = true);

}  // namespace qm
