// The picture scaled by the CPU into 32-bit pixels of any size, nearest or sharp, for a
// window without a graphics card; only the rows that changed are drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/kit/frame_image.h"
#include "platform/kit/overlay.h"
#include "platform/kit/pixel_blend.h"
#include "platform/sdl/letterbox.h"

namespace qm {

class PictureScaler {
 public:
  // A run of screen rows, from `first` to before `end`.
  struct Rows {
    int first = 0;
    int end = 0;
  };

  // A picture of `raster` becomes `width` x `height` pixels; the next Draw draws them all.
  // A picture of another raster (the other screen mode) is scaled to the same size.
  void Configure(ScalingMode mode, Raster raster, int width, int height);
  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }

  // Draws `image` in `colours` (one 32-bit pixel for each palette index, 8 bits to a
  // channel) with `marks` (of the image's raster, or none) over it into `out`, `pitch`
  // pixels to a row: all of it when `whole` or when the raster changed, else only the rows
  // whose game rows or marks changed since the last Draw. Gives the rows it drew.
  const std::vector<Rows>& Draw(const FrameImage& image, const OverlayMask& marks,
                                const std::array<uint32_t, 256>& colours, uint32_t* out,
                                int pitch, bool whole);

 private:
  ScalingMode mode_ = ScalingMode::kSharp;
  Raster raster_;
  std::vector<Tap> columns_;
  bool columns_nearest_ = false;          // every column a copy of one game pixel
  std::vector<uint16_t> nearest_columns_;  // then that pixel's column
  std::vector<Tap> rows_;
  // Game row `g` of `image`, with `marks` over it when there are any, in Width() pixels.
  void ScaleAcross(const FrameImage& image, const OverlayMask* marks,
                   const std::array<uint32_t, 256>& colours, int g, uint32_t* row);

  // A game row scaled across, Width() pixels; `row` -1 while none is.
  struct ScaledRow {
    int row = -1;
    std::vector<uint32_t> pixels;
  };
  std::array<ScaledRow, 2> scaled_;  // the two game rows the last screen row needed
  std::vector<char> changed_;     // a flag for each game row
  // What was drawn last, empty before the first Draw (and for good in a window that
  // draws through a renderer).
  FrameImage shown_{.width = 0, .height = 0, .pixels = {}};
  OverlayMask shown_marks_;
  std::array<uint32_t, 256> shown_colours_{};
  std::vector<uint32_t> marked_;  // a game row with its marks
  bool drawn_ = false;
  std::vector<Rows> drawn_rows_;
};

}  // namespace qm
