// Reads a shot the runner wrote back into a FrameImage, so that tests can look at its
// pixels and palette as they look at a shot taken in process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"

namespace qm {

// Nothing (and the reason in `error`) unless the file is an 8-bit indexed PNG of one of
// the screen's rasters, 320x200 or 360x400.
// The 8-bit palette goes back to the DAC's 6-bit values.
std::optional<FrameImage> ReadIndexedPng(const std::string& path, std::string* error);

// An 8-bit indexed PNG of any size, its palette as the DAC's 6-bit values.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row after row
  Palette palette{};
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
std::optional<IndexedPicture> ReadIndexedPngOfAnySize(const std::string& path,
                                                      std::string* error);

// Any PNG as 8-bit RGB, three bytes a pixel, row after row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                             static_cast<size_t>(x)) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};
std::optional<RgbImage> ReadRgbPng(const std::string& path, std::string* error);

}  // namespace qm
