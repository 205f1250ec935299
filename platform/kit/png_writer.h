// Writes a FrameImage as an 8-bit indexed PNG whose pixel values are palette indices and
// whose PLTE holds the 256 palette entries scaled to 8 bits, in the raster of its mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/kit/frame_image.h"

namespace qm {

// False (with the reason in `error`) when the file cannot be written.
bool WriteIndexedPng(const std::string& path, const FrameImage& image, std::string* error);
// The same for a picture of any size: `pixels` holds `width` x `height` palette indices,
// row after row.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const uint8_t> pixels, const Palette& palette,
                     std::string* error);
// A picture of 8-bit RGB, `rgb` holding three bytes a pixel, row after row.
bool WriteRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 std::string* error);

}  // namespace qm
