// What an emulated screen holds, read straight from its text cells and its frame buffer,
// for tests that call a routine on a Platform of their own rather than take shots
// through the runner.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace qm {

// The frame buffer, and a shot's pixels, alike.
using Pixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

inline int PixelAt(const Pixels& pixels, int x, int y) {
  return pixels[static_cast<size_t>(y * kScreenWidth + x)];
}

// Row and column both from 1, as the game places its text.
const TextCell& CellAt(const Screen& screen, int row, int column);

// The characters of `length` cells from row and column on, as they stand.
std::string CellsText(const Screen& screen, int row, int column, int length);

// The characters of a row, trailing spaces dropped.
std::string RowOfCells(const Screen& screen, int row);

}  // namespace qm
