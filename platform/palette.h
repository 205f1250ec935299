// Colours of the emulated VGA: the default 256-entry palette of mode 13h (6-bit values)
// and the 16 colours of the text mode.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0-63
  bool operator==(const Rgb6&) const = default;
};

using Palette = std::array<Rgb6, 256>;

// 16 EGA colours, 16 greys, nine 24-step hue wheels, 8 black.
const Palette& DefaultPalette();
// The 16 colours of the text mode (the same as entries 0-15 of the default palette).
const std::array<Rgb6, 16>& TextModeColours();

// 6-bit DAC value to 8 bits: v * 255 / 63, rounded.
inline uint8_t To8Bit(uint8_t v6) { return static_cast<uint8_t>((v6 * 255 + 31) / 63); }

}  // namespace qm
