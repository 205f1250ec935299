// The emulated display: mode 13h pixels, the 40x25 text cells, the DAC, the cursor and
// printing. Every float the game hands over is rounded here, halves to even.
#include "platform/screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/errors.h"
#include "platform/font.h"

namespace qm {
namespace {

constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// The rows the text scrolls; row 25 stays where it is, as a status line would.
constexpr int kScrollRows = 24;

// Rows, columns and palette entries are ints, as the game computes them; an array takes
// them as sizes, and every caller has checked them first.
constexpr size_t Index(int i) { return static_cast<size_t>(i); }

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

__extension__ typedef __int128 Wide;

uint8_t LowByte(float c) { return static_cast<uint8_t>(RoundHalfEven(c)); }

// An image never lies inside the frame it is drawn on, so the two spans do not overlap.
void XorSpan(uint8_t* __restrict into, const uint8_t* __restrict from, int count) {
  for (int i = 0; i < count; ++i) into[i] ^= from[i];
}

uint8_t& Component(Rgb6& colour, int component) {
  return component == 0 ? colour.r : component == 1 ? colour.g : colour.b;
}

}  // namespace

int ScreenImage::Width() const {
  if (bytes.size() < 4) return 0;
  return (bytes[0] | bytes[1] << 8) / 8;
}

int ScreenImage::Height() const {
  if (bytes.size() < 4) return 0;
  return bytes[2] | bytes[3] << 8;
}

void ScreenNeedsGraphics(const char* place) { IllegalFunctionCall(place); }

Screen::Screen() : palette_(DefaultPalette()) {}

void Screen::SetScreenMode(ScreenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  text_colour_ = mode == ScreenMode::Graphics ? 15 : 7;
  text_background_ = 0;
  palette_ = DefaultPalette();
  // Neither picture survives a mode switch, whichever one is shown next.
  frame_.fill(0);
  cells_.fill(TextCell{' ', static_cast<uint8_t>(text_colour_), 0});
  ClearScreen();
}

void Screen::ClearScreen() {
  if (mode_ == ScreenMode::Graphics) {
    frame_.fill(0);
  } else {
    cells_.fill(TextCell{' ', static_cast<uint8_t>(text_colour_),
                         static_cast<uint8_t>(text_background_)});
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++generation_;
}

void Screen::ResetPalette() {
  palette_ = DefaultPalette();
  ++generation_;
}

void Screen::WritePort(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case kDacReadIndexPort:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case kDacDataPort:
      Component(palette_[Index(dac_write_index_)], dac_write_component_) = value & 0x3F;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        dac_write_index_ = (dac_write_index_ + 1) & 0xFF;
      }
      ++generation_;
      break;
    default:
      break;
  }
}

void Screen::WritePortBytes(uint16_t port, std::span<const uint8_t> values) {
  if (port != kDacDataPort) {
    for (const uint8_t value : values) WritePort(port, value);
    return;
  }
  int index = dac_write_index_;
  int component = dac_write_component_;
  size_t i = 0;
  const auto one = [&](uint8_t value) {
    Component(palette_[Index(index)], component) = value & 0x3F;
    if (++component == 3) {
      component = 0;
      index = (index + 1) & 0xFF;
    }
  };
  // Up to the next colour one value at a time, then whole colours, then what is left.
  while (i < values.size() && component != 0) one(values[i++]);
  for (; values.size() - i >= 3; i += 3) {
    palette_[Index(index)] = Rgb6{static_cast<uint8_t>(values[i] & 0x3F),
                           static_cast<uint8_t>(values[i + 1] & 0x3F),
                           static_cast<uint8_t>(values[i + 2] & 0x3F)};
    index = (index + 1) & 0xFF;
  }
  while (i < values.size()) one(values[i++]);
  dac_write_index_ = index;
  dac_write_component_ = component;
  generation_ += values.size();
}

uint8_t Screen::ReadPort(uint16_t port) {
  switch (port) {
    case kDacWriteIndexPort:
      return static_cast<uint8_t>(dac_write_index_);
    case kDacDataPort: {
      const uint8_t value = Component(palette_[Index(dac_read_index_)], dac_read_component_);
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        dac_read_index_ = (dac_read_index_ + 1) & 0xFF;
      }
      return value;
    }
    default:
      return 0xFF;  // nothing answers: the bus floats high
  }
}

void Screen::SetTextColour(float c) {
  const int colour = RoundHalfEven(c);
  const int highest = mode_ == ScreenMode::Graphics ? 255 : 31;
  if (colour < 0 || colour > highest) IllegalFunctionCall("SetTextColour");
  text_colour_ = colour;
}

void Screen::SetTextBackground(float b) {
  const int background = RoundHalfEven(b);
  if (background < 0 || background > 15) IllegalFunctionCall("SetTextBackground");
  text_background_ = background;
}

void Screen::RequireGraphics(const char* place) const {
  if (mode_ != ScreenMode::Graphics) IllegalFunctionCall(place);
}

void Screen::StoreFrameBytes(int32_t offset, const uint8_t* bytes, int32_t count) {
  const int64_t from = std::max<int64_t>(offset, 0);
  const int64_t to = std::min<int64_t>(int64_t{offset} + count, kScreenWidth * kScreenHeight);
  if (from >= to) return;
  std::memcpy(&frame_[static_cast<size_t>(from)], bytes + (from - offset),
              static_cast<size_t>(to - from));
  ++generation_;
}

int Screen::ReadPixel(float x, float y) const {
  RequireGraphics("ReadPixel");
  const int xi = RoundHalfEven(x), yi = RoundHalfEven(y);
  if (!OnScreen(xi, yi)) return -1;
  return frame_[Index(yi * kScreenWidth + xi)];
}

void Screen::DrawLine(float x1, float y1, float x2, float y2, float c) {
  RequireGraphics("DrawLine");
  const uint8_t colour = LowByte(c);
  const int64_t ax = RoundHalfEven(x1), ay = RoundHalfEven(y1);
  const int64_t bx = RoundHalfEven(x2), by = RoundHalfEven(y2);
  const bool x_major = std::llabs(bx - ax) >= std::llabs(by - ay);
  // Walk along the longer axis; the other one follows Bresenham's choice, written in
  // closed form so that only the steps whose major coordinate is on the screen are
  // visited, however far off the screen the ends lie.
  const int64_t major_from = x_major ? ax : ay, major_to = x_major ? bx : by;
  const int64_t minor_from = x_major ? ay : ax, minor_to = x_major ? by : bx;
  const int64_t major_limit = x_major ? kScreenWidth : kScreenHeight;
  const int64_t n = std::llabs(major_to - major_from);
  const int64_t minor_span = std::llabs(minor_to - minor_from);
  const int64_t major_step = major_to >= major_from ? 1 : -1;
  const int64_t minor_step = minor_to >= minor_from ? 1 : -1;
  int64_t first = 0, last = n;
  if (major_step > 0) {
    first = std::max<int64_t>(first, -major_from);
    last = std::min<int64_t>(last, major_limit - 1 - major_from);
  } else {
    first = std::max<int64_t>(first, major_from - (major_limit - 1));
    last = std::min<int64_t>(last, major_from);
  }
  const int64_t minor_limit = x_major ? kScreenHeight : kScreenWidth;
  for (int64_t i = first; i <= last; ++i) {
    // Nearest minor step, halves toward the start, as the error term decides. The
    // product outgrows 64 bits for ends far off the screen.
    const Wide offset = n == 0 ? 0 : (Wide{2} * i * minor_span + n - 1) / (Wide{2} * n);
    const int64_t minor = minor_from + minor_step * static_cast<int64_t>(offset);
    if (minor < 0 || minor >= minor_limit) continue;
    const int64_t major = major_from + major_step * i;
    const int64_t x = x_major ? major : minor, y = x_major ? minor : major;
    frame_[static_cast<size_t>(y * kScreenWidth + x)] = colour;
  }
  ++generation_;
}

void Screen::FillBox(float x1, float y1, float x2, float y2, float c) {
  RequireGraphics("FillBox");
  const uint8_t colour = LowByte(c);
  const int ax = RoundHalfEven(x1), ay = RoundHalfEven(y1);
  const int bx = RoundHalfEven(x2), by = RoundHalfEven(y2);
  const int left = std::max(std::min(ax, bx), 0);
  const int right = std::min(std::max(ax, bx), kScreenWidth - 1);
  const int top = std::max(std::min(ay, by), 0);
  const int bottom = std::min(std::max(ay, by), kScreenHeight - 1);
  if (left <= right && top <= bottom) {
    // Rows that span the screen lie end to end, and go in as one fill.
    const bool whole_rows = left == 0 && right == kScreenWidth - 1;
    const int rows = whole_rows ? 1 : bottom - top + 1;
    const int width = whole_rows ? (bottom - top + 1) * kScreenWidth : right - left + 1;
    for (int j = 0; j < rows; ++j) {
      std::memset(&frame_[static_cast<size_t>((top + j) * kScreenWidth + left)], colour,
                  static_cast<size_t>(width));
    }
  }
  ++generation_;
}

ScreenImage Screen::CaptureImage(float x1, float y1, float x2, float y2) const {
  RequireGraphics("CaptureImage");
  const int ax = RoundHalfEven(x1), ay = RoundHalfEven(y1);
  const int bx = RoundHalfEven(x2), by = RoundHalfEven(y2);
  const int left = std::min(ax, bx), right = std::max(ax, bx);
  const int top = std::min(ay, by), bottom = std::max(ay, by);
  if (!OnScreen(left, top) || !OnScreen(right, bottom)) IllegalFunctionCall("CaptureImage");
  const int width = right - left + 1, height = bottom - top + 1;
  ScreenImage image;
  image.bytes.reserve(Index(4 + width * height));
  const int bits = 8 * width;
  image.bytes = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8),
                 static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>(height >> 8)};
  for (int y = top; y <= bottom; ++y) {
    const auto row = frame_.begin() + y * kScreenWidth;
    image.bytes.insert(image.bytes.end(), row + left, row + right + 1);
  }
  return image;
}

void Screen::DrawImageXor(float x, float y, const ScreenImage& image) {
  RequireGraphics("DrawImageXor");
  const int left = RoundHalfEven(x), top = RoundHalfEven(y);
  const int width = image.Width(), height = image.Height();
  const bool complete = width > 0 && height > 0 &&
                        image.bytes.size() >= 4 + Index(width) * Index(height);
  if (!complete || left < 0 || top < 0 || left > kScreenWidth - width ||
      top > kScreenHeight - height) {
    IllegalFunctionCall("DrawImageXor");
  }
  // The header is read once above, and every row is one span: a sprite is drawn twice in
  // every frame, so its bytes go over the screen as fast as the loop can take them.
  const uint8_t* source = image.bytes.data() + 4;
  uint8_t* row = &frame_[Index(top * kScreenWidth + left)];
  for (int j = 0; j < height; ++j, row += kScreenWidth, source += width) {
    XorSpan(row, source, width);
  }
  ++generation_;
}

void Screen::MoveCursor(float row, float column) {
  const int r = RoundHalfEven(row), c = RoundHalfEven(column);
  if (r < 1 || r > kTextRows || c < 1 || c > kTextColumns) IllegalFunctionCall("MoveCursor");
  cursor_row_ = r;
  cursor_column_ = c;
}

void Screen::PrintText(std::string_view text) {
  WriteText(text);
  // A text that filled its row to column 40 has already moved on to the next row; a
  // second line end would leave an empty row after every full-width line.
  if (text.empty() || cursor_column_ != 1) EndLine();
  ++generation_;
}

void Screen::WriteText(std::string_view text) {
  const size_t room = Index(kTextColumns - cursor_column_ + 1);
  if (text.size() > room && cursor_column_ != 1) EndLine();
  for (char ch : text) PutCharacter(static_cast<uint8_t>(ch));
  ++generation_;
}

void Screen::PutCharacter(uint8_t ch) {
  const int row = cursor_row_ - 1, column = cursor_column_ - 1;
  if (mode_ == ScreenMode::Text) {
    cells_[Index(row * kTextColumns + column)] =
        TextCell{ch, static_cast<uint8_t>(text_colour_), static_cast<uint8_t>(text_background_)};
  } else {
    const std::array<uint8_t, 8>& glyph = Glyph(ch);
    for (int j = 0; j < 8; ++j) {
      uint8_t* pixels = &frame_[Index((8 * row + j) * kScreenWidth + 8 * column)];
      for (int i = 0; i < 8; ++i) {
        pixels[i] = (glyph[Index(j)] & (0x80 >> i)) ? static_cast<uint8_t>(text_colour_) : 0;
      }
    }
  }
  if (cursor_column_ == kTextColumns) {
    EndLine();
  } else {
    ++cursor_column_;
  }
}

void Screen::EndLine() {
  cursor_column_ = 1;
  if (cursor_row_ >= kScrollRows) {
    ScrollUp();
    cursor_row_ = kScrollRows;
  } else {
    ++cursor_row_;
  }
}

void Screen::ScrollUp() {
  if (mode_ == ScreenMode::Text) {
    std::copy(cells_.begin() + kTextColumns, cells_.begin() + kScrollRows * kTextColumns,
              cells_.begin());
    std::fill(cells_.begin() + (kScrollRows - 1) * kTextColumns,
              cells_.begin() + kScrollRows * kTextColumns,
              TextCell{' ', static_cast<uint8_t>(text_colour_),
                       static_cast<uint8_t>(text_background_)});
  } else {
    constexpr int kRowBytes = 8 * kScreenWidth;
    std::memmove(frame_.data(), frame_.data() + kRowBytes, (kScrollRows - 1) * kRowBytes);
    std::memset(frame_.data() + (kScrollRows - 1) * kRowBytes, 0, kRowBytes);
  }
}

}  // namespace qm
