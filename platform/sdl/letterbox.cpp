// The VGA's 320x200 and its text mode's 360x400 both filled a 4:3 monitor, so the picture
// keeps that shape at any size and the rest of the output stays black. A game pixel is 5
// wide to 6 tall on it, a text dot 40 wide to 27 tall; whole multiples of those keep every
// pixel the same, any other size needs sharp scaling.
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/screen.h"

namespace qm {
namespace {

// How far a pixel of `across` by `down` screen pixels is from the shape a 4:3 monitor gave
// one of `raster`, in the ratio's logarithm so that too wide and too narrow weigh alike.
double ShapeError(Raster raster, int across, int down) {
  return std::abs(std::log((across * 3.0 * raster.width) / (down * 4.0 * raster.height)));
}

}  // namespace

std::optional<ScalingMode> ScalingModeNamed(std::string_view name) {
  if (name == "sharp") return ScalingMode::kSharp;
  if (name == "nearest") return ScalingMode::kNearest;
  if (name == "integer") return ScalingMode::kInteger;
  return std::nullopt;
}

const char* NameOf(ScalingMode mode) {
  switch (mode) {
    case ScalingMode::kSharp: return "sharp";
    case ScalingMode::kNearest: return "nearest";
    case ScalingMode::kInteger: return "integer";
  }
  return "sharp";
}

Placement Letterbox(int width, int height) {
  Placement r;
  if (width * 3 > height * 4) {
    r.height = height;
    r.width = height * 4 / 3;
  } else {
    r.width = width;
    r.height = width * 3 / 4;
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

Placement PicturePlacement(ScalingMode mode, Raster raster, int width, int height) {
  if (mode != ScalingMode::kInteger) return Letterbox(width, height);
  // The tallest rows that leave room for a width of the nearest shape; an output too
  // small for one whole pixel gets one anyway, cut at its edges.
  int across = 1, down = 1;
  for (int rows = std::max(1, height / raster.height); rows >= 1; --rows) {
    const int widest = width / raster.width;
    // The shape's width for these rows, rounded down: it or one more is the nearest.
    const int narrower = std::max(1, rows * 4 * raster.height / (3 * raster.width));
    int best = 0;
    for (const int columns : {narrower, narrower + 1}) {
      if (columns > widest) continue;
      if (best == 0 || ShapeError(raster, columns, rows) < ShapeError(raster, best, rows)) {
        best = columns;
      }
    }
    if (best != 0) {
      across = best;
      down = rows;
      break;
    }
  }
  Placement r;
  r.width = across * raster.width;
  r.height = down * raster.height;
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

int SharpMultiple(int game_length, int screen_length) {
  return std::max(1, (screen_length + game_length - 1) / game_length);
}

std::vector<Tap> ScaleTaps(ScalingMode mode, int game_length, int screen_length) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(0, screen_length)));
  if (game_length <= 0 || screen_length <= 0) return taps;
  const int64_t n = game_length, length = screen_length;
  if (mode != ScalingMode::kSharp) {
    // The game pixel under each screen pixel's middle.
    for (int64_t j = 0; j < length; ++j) {
      const int g = static_cast<int>((2 * j + 1) * n / (2 * length));
      taps[static_cast<size_t>(j)] = {g, g, 0};
    }
    return taps;
  }
  // Nearest neighbour to `multiple` times the game's pixels, then a linear filter that
  // samples that between its two nearest pixels, as a graphics card does: the pixel
  // middles of the two stand at i + 0.5.
  const int64_t multiple = SharpMultiple(game_length, screen_length);
  const int64_t big = n * multiple;
  for (int64_t j = 0; j < length; ++j) {
    // Where the screen pixel's middle falls in the big picture, less half a pixel, in
    // units of 1 / (2 * length).
    const int64_t at = std::max<int64_t>(0, (2 * j + 1) * big - length);
    int64_t i = at / (2 * length);
    int64_t part = at % (2 * length);
    if (i >= big - 1) {
      i = big - 1;
      part = 0;
    }
    const int first = static_cast<int>(i / multiple);
    const int second = static_cast<int>(std::min(i + 1, big - 1) / multiple);
    Tap& tap = taps[static_cast<size_t>(j)];
    tap.first = first;
    tap.second = first;
    if (second != first) {
      const int weight = static_cast<int>((part * 256 + length) / (2 * length));
      if (weight >= 256) {
        tap.first = second;
      } else if (weight > 0) {
        tap.second = second;
        tap.weight = weight;
      }
    }
  }
  return taps;
}

int FirstWindowScale(int usable_width, int usable_height) {
  return std::max(1, std::min(usable_width / kWindowUnitWidth,
                              usable_height / kWindowUnitHeight));
}

}  // namespace qm
