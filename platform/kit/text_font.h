// Our own 8x16 font for the 40x25 text mode, every code of code page 437, and the rule that
// makes a 9x16 character cell of a glyph, as the VGA drew its text.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// Sixteen rows top first; bit 7 of a row is the leftmost dot.
const std::array<uint8_t, kCellHeight>& TallGlyph(uint8_t code);

// Whether the ninth column of a cell repeats the glyph's eighth: only the line-drawing
// codes C0h-DFh do, so that box lines and blocks run on into the next cell; every other
// code leaves it in the background.
constexpr bool RepeatsEighthColumn(uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// One row of a 9-dot cell as nine bits, bit 8 the leftmost dot.
constexpr uint16_t CellRowBits(uint8_t code, uint8_t glyph_row) {
  const auto ninth = static_cast<uint16_t>(RepeatsEighthColumn(code) ? (glyph_row & 1) : 0);
  return static_cast<uint16_t>((glyph_row << 1) | ninth);
}

}  // namespace qm
