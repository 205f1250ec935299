// A row of a glyph as our fonts draw it in their source: eight characters, '#' for ink
// and '.' for paper, read at compile time.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// A picture row that is not eight '#'/'.' characters stops the build here, in the
// constant evaluation, rather than showing up as a smudge on the screen.
constexpr uint8_t GlyphRowBits(std::string_view row) {
  if (row.size() != 8) throw "a glyph row must be 8 pixels wide";
  uint8_t bits = 0;
  for (char c : row) {
    if (c != '#' && c != '.') throw "a glyph row holds only '#' and '.'";
    bits = static_cast<uint8_t>((bits << 1) | (c == '#' ? 1 : 0));
  }
  return bits;
}

}  // namespace qm
