// Reads an animated GIF back with giflib's decoder and puts its frames together the way a
// viewer shows them, so that tests can compare what it shows with the runner's shots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"

namespace qm {

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;                 // hundredths
  int disposal = -1;             // DISPOSE_*, -1 with no control block
  bool local_colours = false;    // has a colour table of its own
  int64_t start = 0;             // hundredths: the delays of the frames before it
};

// What a frame shows once drawn over the ones before: 8-bit RGB, row after row.
using RgbPicture = std::vector<uint8_t>;

// The movie's picture size, whichever screen it shows.
inline constexpr int kGifWidth = 1080;
inline constexpr int kGifHeight = 800;

// The shot's picture as the movie shows it, in the same colours: each text-screen dot a
// block 3 wide and 2 tall, each graphics pixel 3 wide and 4 tall between borders of 60
// columns in colour 0.
RgbPicture MovieRgb(const FrameImage& image);

// Decodes `path` and calls `see` with each frame and the whole picture as it shows then,
// drawn with the disposal of the frame before it. Nothing (and why in `error`) when it is
// no GIF or is not 1080x800; else the frames, in order.
std::optional<std::vector<GifFrame>> ReadGifFrames(
    const std::string& path, const std::function<void(const GifFrame&, const RgbPicture&)>& see,
    std::string* error);

}  // namespace qm
