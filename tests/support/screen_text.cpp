// Reading a cell: its pixels fall into at most two colours, and the pattern of one of them
// (or of the other) has to be exactly a glyph of the font.
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/font.h"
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

ReadCell ReadAt(const FrameImage& image, int row, int column) {
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * 8;
  auto pixel = [&](int i, int j) { return image.pixels[(y0 + j) * kScreenWidth + x0 + i]; };

  const uint8_t first = pixel(0, 0);
  std::optional<uint8_t> second;
  std::array<uint8_t, 8> mask{};  // bits where the pixel is the first colour
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const uint8_t p = pixel(i, j);
      if (p == first) {
        mask[j] |= static_cast<uint8_t>(0x80 >> i);
      } else if (!second) {
        second = p;
      } else if (p != *second) {
        return {};
      }
    }
  }
  if (!second) return {' ', -1};

  for (uint8_t code : SearchOrder()) {
    const std::array<uint8_t, 8>& glyph = Glyph(code);
    bool first_drawn = true;
    bool second_drawn = true;
    for (int j = 0; j < 8; ++j) {
      first_drawn = first_drawn && glyph[j] == mask[j];
      second_drawn = second_drawn && glyph[j] == static_cast<uint8_t>(~mask[j]);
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
