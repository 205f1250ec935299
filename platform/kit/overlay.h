// Marks a host draws over the picture and never into the emulated screen: "Paused" while
// the game stands still, and short notices that go by themselves. The marks are laid out
// on the picture's own raster in our font of its mode (8x8 letters on the 320x200
// graphics screen, 8x16 on the 360x400 text screen), so they scale with it in any window
// and look alike over either screen.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace qm {

// What a pixel of the picture shows under the marks.
enum class MarkPixel : uint8_t {
  kPicture = 0,  // the picture as it is
  kShade = 1,    // the picture darkened, behind a mark's letters
  kInk = 2,      // a mark's letter
};

// A 32-bit pixel of 8 bits a channel, in any order, as a mark shows it.
inline uint32_t MarkedColour(uint32_t colour, MarkPixel mark) {
  switch (mark) {
    case MarkPixel::kPicture:
      return colour;
    case MarkPixel::kShade:
      return (colour >> 2) & 0x3F3F3F3Fu;
    case MarkPixel::kInk:
      return 0xFFFFFFFFu;
  }
  return colour;
}

struct OverlayMask {
  // The raster of the picture the marks stand on.
  int width = kScreenWidth;
  int height = kScreenHeight;
  // Rows [first_row, end_row) of the raster, row after row: the rows the marks stand on,
  // which hold every pixel that is not kPicture. The other rows are the picture, and take
  // no memory: a mask with no marks is empty, one with "Paused" 14 rows, and a copy of a
  // mask copies only those rows (into the room the copy's vector already has).
  std::vector<MarkPixel> pixels;
  int first_row = 0;
  int end_row = 0;
  bool operator==(const OverlayMask&) const = default;

  bool HasMarks(int row) const { return row >= first_row && row < end_row; }
  // Whether screen row `row` shows differently under `other`, a mask of the same raster.
  bool RowDiffers(const OverlayMask& other, int row) const;
  // A row the marks stand on (HasMarks).
  const MarkPixel* Row(int row) const {
    return &pixels[static_cast<size_t>(row - first_row) * static_cast<size_t>(width)];
  }
  MarkPixel At(int x, int y) const {
    return HasMarks(y) ? Row(y)[x] : MarkPixel::kPicture;
  }
};

// A notice longer than a mark's line, broken at spaces into lines that fit (a word longer
// than a line is cut where the line ends), for marks of their own one under the other.
std::vector<std::string> MarkLines(std::string_view text);

class Overlay {
 public:
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  // The letters of a line that fit inside its shade.
  static constexpr int kMaxLetters = 38;

  // Puts `text` up as the mark called `name`, replacing one of that name in its place,
  // until host time `until`. Marks stand one line each, in the order first put up.
  void Put(std::string_view name, std::string text, double until = kForever);
  void TakeDown(std::string_view name);
  // Takes down the marks whose time is over at `now`; true when one went.
  bool Expire(double now);
  // When the next mark goes; kForever when none will.
  double NextExpiry() const;
  bool Empty() const { return marks_.empty(); }
  // Counts every change to what the marks show.
  uint64_t Generation() const { return generation_; }

  // The marks, centred on a picture of `width` x `height` (320x200 or 360x400): each
  // line's letters in ink on a shade a few pixels wider, lines longer than kMaxLetters cut.
  void Draw(OverlayMask& mask, int width, int height) const;

 private:
  struct Mark {
    std::string name;
    std::string text;
    double until;
  };
  std::vector<Mark> marks_;
  uint64_t generation_ = 0;
};

}  // namespace qm
