// Where the 4:3 picture stands in an output of any size, and which game pixels make each
// screen pixel in each way of scaling: the arithmetic of the window, kept apart from SDL
// so that it is tested without a display.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace qm {

// A window is whole multiples of a 4:3 picture of 320x240.
inline constexpr int kWindowUnitWidth = 320;
inline constexpr int kWindowUnitHeight = 240;

// The two rasters a VGA showed on the same 4:3 monitor: 320x200 in graphics, 360x400 in
// the text mode.
struct Raster {
  int width = 320;
  int height = 200;
  bool operator==(const Raster&) const = default;
};

// How the picture is scaled into the window.
enum class ScalingMode {
  // Nearest neighbour up to the first whole multiple at least as large as the picture,
  // then a smooth reduction to it: every game pixel the same size, its edges softened
  // over at most one screen pixel.
  kSharp,
  // Plain nearest neighbour: crisp, but rows of 3 and 4 screen rows side by side.
  kNearest,
  // Every game pixel a whole number of screen pixels wide and tall, the shape as near 4:3
  // as whole numbers allow, black borders around: whole multiples of each raster apart.
  kInteger,
};

std::optional<ScalingMode> ScalingModeNamed(std::string_view name);
const char* NameOf(ScalingMode mode);

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 rectangle in the middle of an output of `width` x `height` pixels.
Placement Letterbox(int width, int height);
// Where the picture of `raster` stands in that output for `mode`.
Placement PicturePlacement(ScalingMode mode, Raster raster, int width, int height);

// One screen pixel along one axis: `second` weighs `weight` 256ths, `first` the rest.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// The game pixels behind each of the `screen_length` screen pixels that show
// `game_length` game pixels, for `mode`.
std::vector<Tap> ScaleTaps(ScalingMode mode, int game_length, int screen_length);
// Sharp scaling's first step: the first whole multiple of the game's pixels that is at
// least as long as the screen's.
int SharpMultiple(int game_length, int screen_length);

// The first window: the largest whole multiple of 320x240 that fits the display's
// usable area, and never less than 1.
int FirstWindowScale(int usable_width, int usable_height);

}  // namespace qm
