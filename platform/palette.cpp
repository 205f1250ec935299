// The VGA's power-on colours of mode 13h, built from their structure rather than typed
// in: 16 EGA colours, a grey ramp and nine hue wheels of three intensities and saturations.
#include "platform/palette.h"

#include <cstddef>

namespace qm {
namespace {

constexpr std::array<Rgb6, 16> kEgaColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

constexpr std::array<uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                            28, 32, 36, 40, 45, 50, 56, 63};

// Five levels from lo to hi for each wheel: intensity 63, 28, 16, each in three
// saturations, in the order the wheels follow one another.
using WheelLevels = std::array<uint8_t, 5>;
constexpr std::array<WheelLevels, 9> kWheels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// One turn of the wheel in 24 steps: blue, magenta, red, yellow, green, cyan and back
// toward blue. Each stretch moves one component between lo and hi through the levels.
void AddWheel(const WheelLevels& l, Palette& palette, std::size_t& next) {
  const uint8_t lo = l[0], hi = l[4];
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) { palette[next++] = {r, g, b}; };
  for (std::size_t k = 0; k <= 4; ++k) put(l[k], lo, hi);    // blue -> magenta
  for (std::size_t k = 4; k-- > 0;) put(hi, lo, l[k]);       // -> red
  for (std::size_t k = 1; k <= 4; ++k) put(hi, l[k], lo);    // -> yellow
  for (std::size_t k = 4; k-- > 0;) put(l[k], hi, lo);       // -> green
  for (std::size_t k = 1; k <= 4; ++k) put(lo, hi, l[k]);    // -> cyan
  for (std::size_t k = 3; k >= 1; --k) put(lo, l[k], hi);    // toward blue
}

Palette BuildDefaultPalette() {
  Palette palette{};
  std::size_t next = 0;
  for (const Rgb6& c : kEgaColours) palette[next++] = c;
  for (uint8_t g : kGreys) palette[next++] = {g, g, g};
  for (const WheelLevels& wheel : kWheels) AddWheel(wheel, palette, next);
  // What is left (248-255) stays black.
  return palette;
}

}  // namespace

const Palette& DefaultPalette() {
  static const Palette palette = BuildDefaultPalette();
  return palette;
}

const std::array<Rgb6, 16>& TextModeColours() { return kEgaColours; }

}  // namespace qm
