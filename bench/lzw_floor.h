// The floor the title picture decoder is measured against: a plain LZW decoder of a GIF's
// first image that copies each code's string from the output it already wrote, and does
// nothing else the game does (no placement, clipping, interlace, damaged-data rules).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct LzwFloor {
  // The first image's pixels in the order its data holds them, as many as the header's
  // width and height make.
  std::vector<uint8_t> pixels;
  // Kept between pictures, so that a run of decodes allocates nothing after the first:
  // the file's bytes for a caller that reads it into memory, and the joined sub-blocks.
  std::string file;
  std::vector<uint8_t> data;
  std::array<uint32_t, 4096> start{};
  std::array<uint16_t, 4096> length{};
};

// Fills `floor.pixels`; false for a file without an image, a local colour table or a
// code the table does not hold yet (the floor reads well-made files only).
bool DecodeLzwFloor(std::string_view file, LzwFloor& floor);

}  // namespace qm
