// Reading a cell: its pixels fall into at most two colours, and the pattern of one of them
// (or of the other) has to be exactly a glyph of the font.
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/font.h"
#include "platform/kit/text_font.h"
#include "platform/screen.h"

namespace qm {
namespace {

struct ReadCell {
  char character = kUnreadableCell;
  int colour = -1;
};

// Printable ASCII first, so that a glyph that happens to be another one inverted never
// wins over a letter.
const std::array<uint8_t, 255>& SearchOrder() {
  static const std::array<uint8_t, 255> order = [] {
    std::array<uint8_t, 255> codes{};
    size_t n = 0;
    for (int c = 33; c <= 126; ++c) codes[n++] = static_cast<uint8_t>(c);
    for (int c = 1; c <= 255; ++c) {
      if (c < 33 || c > 126) codes[n++] = static_cast<uint8_t>(c);
    }
    return codes;
  }();
  return order;
}

// The cells of the image's raster: 8x8 pixels of the 8x8 font on the graphics screen,
// 9x16 dots of the 8x16 font on the text screen, the ninth column paper but for the
// line-drawing codes C0h-DFh, which repeat their eighth.
struct CellShape {
  int width, height;
};

CellShape ShapeOf(const FrameImage& image) {
  if (image.width == kTextRasterWidth) return {kCellWidth, kCellHeight};
  return {8, 8};
}

// Row `j` of `code`'s cell as `width` bits, the leftmost the highest.
uint16_t GlyphRow(const CellShape& shape, uint8_t code, int j) {
  if (shape.width == 8) return Glyph(code)[static_cast<size_t>(j)];
  const uint8_t row = TallGlyph(code)[static_cast<size_t>(j)];
  const bool repeats = code >= 0xC0 && code <= 0xDF;
  return static_cast<uint16_t>((row << 1) | (repeats ? (row & 1) : 0));
}

ReadCell ReadAt(const FrameImage& image, int row, int column) {
  const CellShape shape = ShapeOf(image);
  const int x0 = (column - 1) * shape.width;
  const int y0 = (row - 1) * shape.height;
  auto pixel = [&](int i, int j) { return image.At(x0 + i, y0 + j); };
  const uint16_t all = static_cast<uint16_t>((1u << shape.width) - 1);

  const uint8_t first = pixel(0, 0);
  std::optional<uint8_t> second;
  std::array<uint16_t, kCellHeight> mask{};  // bits where the pixel is the first colour
  for (int j = 0; j < shape.height; ++j) {
    for (int i = 0; i < shape.width; ++i) {
      const uint8_t p = pixel(i, j);
      if (p == first) {
        mask[static_cast<size_t>(j)] |= static_cast<uint16_t>(1u << (shape.width - 1 - i));
      } else if (!second) {
        second = p;
      } else if (p != *second) {
        return {};
      }
    }
  }
  if (!second) return {' ', -1};

  for (uint8_t code : SearchOrder()) {
    bool first_drawn = true;
    bool second_drawn = true;
    for (int j = 0; j < shape.height; ++j) {
      const uint16_t glyph = GlyphRow(shape, code, j);
      const uint16_t m = mask[static_cast<size_t>(j)];
      first_drawn = first_drawn && glyph == m;
      second_drawn = second_drawn && glyph == static_cast<uint16_t>(~m & all);
    }
    if (first_drawn) return {static_cast<char>(code), first};
    if (second_drawn) return {static_cast<char>(code), *second};
  }
  return {};
}

bool InsideText(int row, int column) {
  return row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns;
}

}  // namespace

bool TextCellDot(uint8_t code, int i, int j) {
  return (GlyphRow(CellShape{kCellWidth, kCellHeight}, code, j) & (0x100 >> i)) != 0;
}

std::string TextAt(const FrameImage& image, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    if (!InsideText(row, c)) {
      ADD_FAILURE() << "TextAt row " << row << " column " << c << " is off the screen";
      break;
    }
    text += ReadAt(image, row, c).character;
  }
  return text;
}

std::string RowText(const FrameImage& image, int row) {
  std::string text = TextAt(image, row, 1, kTextColumns);
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

int TextColourAt(const FrameImage& image, int row, int column) {
  if (!InsideText(row, column)) {
    ADD_FAILURE() << "TextColourAt row " << row << " column " << column << " is off the screen";
    return -1;
  }
  return ReadAt(image, row, column).colour;
}

}  // namespace qm
