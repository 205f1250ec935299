// Reads a shot the runner wrote back into a FrameImage, so that tests can look at its
// pixels and palette as they look at a shot taken in process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"

namespace qm {

// Nothing (and the reason in `error`) unless the file is a 320x200 8-bit indexed PNG.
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

}  // namespace qm
