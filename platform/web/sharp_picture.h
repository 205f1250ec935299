// The game's picture as the page shows it, every game pixel the same size at any size:
// each canvas pixel is the game pixels it covers, weighed by how much of it each covers,
// so a game pixel is its exact share of canvas pixels and only its edges soften, over one
// canvas pixel at most. The page (sharp_canvas.js) sizes the canvas and puts the rows
// drawn here on it; the pixels are scaled here, in the program's code, which the browser
// runs compiled from the first frame on. Needs no browser, so its tests run with the others.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class SharpPicture {
 public:
  // A run of canvas rows, from `first` to before `end`.
  struct Rows {
    int32_t first = 0;
    int32_t end = 0;
  };

  // The canvas is `width` x `height` pixels; the next Draw draws all of it.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Where the next frame goes: `width` x `height` game pixels (320x200, or 360x400 in the
  // text mode), four bytes each in the canvas's order (red, green, blue, alpha).
  uint32_t* Frame(int width, int height);
  // Scales the frame into Output(): all of it when `whole`, after a Resize or when the
  // frame's size changed, else only the canvas rows that show a game row that changed
  // since the last Draw. Gives the rows drawn, each run of them once, top to bottom.
  const std::vector<Rows>& Draw(bool whole);
  // The rows the last Draw drew.
  const std::vector<Rows>& Drawn() const { return drawn_; }
  // The canvas's pixels, Width() x Height(), in the frame's byte order.
  const uint32_t* Output() const { return output_.data(); }

 private:
  // For one canvas pixel: the game pixel at its left (or top) edge, the next one, and
  // how much of the canvas pixel the next one covers, in 256ths.
  struct Tap {
    int32_t first = 0;
    int32_t second = 0;
    uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int count, int length);
  void ScaleRow(int row);

  int width_ = 0;
  int height_ = 0;
  int frame_width_ = 0;
  int frame_height_ = 0;
  bool whole_ = true;
  std::vector<uint32_t> frame_;   // the frame given
  std::vector<uint32_t> shown_;   // the frame last drawn
  std::vector<uint32_t> scaled_;  // each game row scaled across, Width() pixels each
  std::vector<uint32_t> output_;
  std::vector<char> changed_;     // a flag for each game row
  std::vector<Tap> across_;
  std::vector<Tap> down_;
  std::vector<Rows> drawn_;
};

// `b` weighing `weight` 256ths against `a`, as every scaler blends (`Blend`), with the
// alpha byte opaque; `a` itself at weight 0.
uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight);

}  // namespace qm
