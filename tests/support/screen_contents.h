// What an emulated screen holds, read straight from its text cells and its frame buffer,
// for tests that call a routine on a Platform of their own rather than take shots
// through the runner.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/kit/frame_image.h"
#include "platform/screen.h"

namespace qm {

// The frame buffer, and a shot's pixels, alike.
using Pixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// Pixel (x, y) of a frame buffer or of a graphics screen's shot.
inline int PixelAt(std::span<const uint8_t> pixels, int x, int y) {
  return pixels[static_cast<size_t>(y * kScreenWidth + x)];
}

// A shot of the graphics screen as a frame buffer; nothing for a shot of the text
// screen, whose raster is another.
inline std::optional<Pixels> GraphicsPixels(const FrameImage& shot) {
  if (shot.width != kScreenWidth || shot.height != kScreenHeight) return std::nullopt;
  Pixels pixels;
  std::copy(shot.pixels.begin(), shot.pixels.end(), pixels.begin());
  return pixels;
}

// Row and column both from 1, as the game places its text.
const TextCell& CellAt(const Screen& screen, int row, int column);

// The characters of `length` cells from row and column on, as they stand.
std::string CellsText(const Screen& screen, int row, int column, int length);

// The characters of a row, trailing spaces dropped.
std::string RowOfCells(const Screen& screen, int row);

}  // namespace qm
