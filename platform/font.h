// Our own 8x8 font, used for text on both screens.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

// Eight rows top first; bit 7 of a row is the leftmost pixel. Codes the font does not
// draw are blank, as is code 0.
const std::array<uint8_t, 8>& Glyph(uint8_t code);

}  // namespace qm
