// The display of the emulated PC: the mode 13h frame buffer, the 40x25 text screen, the
// VGA palette with its DAC ports, the text cursor and printing in the 8x8 font.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/palette.h"

namespace qm {

enum class ScreenMode { Text, Graphics };

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextColumns = 40;
inline constexpr int kTextRows = 25;

// A rectangle captured from the graphics screen: two 16-bit words (8 x width, height),
// then the rows top first, one byte per pixel.
struct ScreenImage {
  std::vector<uint8_t> bytes;
  int Width() const;
  int Height() const;
  uint8_t Pixel(int i, int j) const { return bytes[static_cast<size_t>(4 + j * Width() + i)]; }
};

struct TextCell {
  uint8_t character = ' ';
  uint8_t colour = 7;      // 0-31, 16-31 blinking
  uint8_t background = 0;  // 0-15, shown as background AND 7
};

// Half to even, the way every float becomes a coordinate, colour, row or column. Off the
// ints (NaN too) it gives their ends, which lie off every screen.
inline int RoundHalfEven(double v) {
  // Adding and taking away 2^52 leaves the nearest whole number, halves to the even one,
  // as the default rounding does; from 2^52 on every double is whole already. It is a
  // call to the C library saved in every pixel of the calibration.
  constexpr double kWhole = 4503599627370496.0;
  double r = v;
  if (v >= 0 && v < kWhole) {
    r = (v + kWhole) - kWhole;
  } else if (v < 0 && v > -kWhole) {
    r = (v - kWhole) + kWhole;
  }
  if (!(r >= INT_MIN)) return INT_MIN;
  if (r > INT_MAX) return INT_MAX;
  return static_cast<int>(r);
}

[[noreturn]] void ScreenNeedsGraphics(const char* place);

class Screen {
 public:
  Screen();

  // On a change of mode: clears, loads the default palette, cursor to 1,1 and the
  // default colours (graphics: text colour 15; text: 7 on 0). The active mode: nothing.
  void SetScreenMode(ScreenMode mode);
  ScreenMode Mode() const { return mode_; }

  void ClearScreen();
  void ResetPalette();
  // VGA DAC: 3C8h write index, 3C7h read index, 3C9h data (the index moves on after
  // every third value). Other ports are ignored.
  void WritePort(uint16_t port, uint8_t value);
  // The values one after another to one port, as a string output does: the same as as
  // many WritePort calls, but a whole palette goes in without a call per byte.
  void WritePortBytes(uint16_t port, std::span<const uint8_t> values);
  uint8_t ReadPort(uint16_t port);

  void SetTextColour(float c);      // graphics 0-255, text 0-31
  void SetTextBackground(float b);  // text 0-15
  int TextColour() const { return text_colour_; }
  int TextBackground() const { return text_background_; }

  // Low 8 bits; off the screen nothing. Inline, as the calibration writes half a million.
  void SetPixel(float x, float y, float c) {
    if (mode_ != ScreenMode::Graphics) ScreenNeedsGraphics("SetPixel");
    const int xi = RoundHalfEven(x), yi = RoundHalfEven(y);
    if (xi >= 0 && xi < kScreenWidth && yi >= 0 && yi < kScreenHeight) {
      frame_[static_cast<size_t>(yi * kScreenWidth + xi)] =
          static_cast<uint8_t>(RoundHalfEven(c));
    }
    ++generation_;
  }
  // A row of bytes from `offset` on, as one change to what the screen shows: the title
  // picture goes in this way, a row at a time. The part outside 0..63999 is ignored.
  void StoreFrameBytes(int32_t offset, const uint8_t* bytes, int32_t count);
  int ReadPixel(float x, float y) const;              // palette index, -1 off the screen
  void DrawLine(float x1, float y1, float x2, float y2, float c);
  void FillBox(float x1, float y1, float x2, float y2, float c);
  ScreenImage CaptureImage(float x1, float y1, float x2, float y2) const;
  void DrawImageXor(float x, float y, const ScreenImage& image);

  void MoveCursor(float row, float column);
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  // Ends the line first if the text does not fit and the cursor is not in column 1;
  // writes the text (wrapping at column 40) and ends the line, which a text that
  // reaches column 40 has already done. Ending row 24 or 25 scrolls rows 1 to 24 up.
  void PrintText(std::string_view text);
  // PrintText without the final line end (prompts): a text that does not fit in the
  // rest of the line still starts on the next one.
  void WriteText(std::string_view text);

  // What the hosts show.
  const std::array<uint8_t, kScreenWidth * kScreenHeight>& FrameBuffer() const {
    return frame_;
  }
  const std::array<TextCell, kTextColumns * kTextRows>& TextCells() const { return cells_; }
  const Palette& CurrentPalette() const { return palette_; }
  // Grows with every change to what the screen shows.
  uint64_t Generation() const { return generation_; }

 private:
  void RequireGraphics(const char* place) const;
  void PutCharacter(uint8_t ch);
  void EndLine();
  void ScrollUp();

  ScreenMode mode_ = ScreenMode::Text;
  std::array<uint8_t, kScreenWidth * kScreenHeight> frame_{};
  std::array<TextCell, kTextColumns * kTextRows> cells_{};
  Palette palette_;
  int text_colour_ = 7;
  int text_background_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int dac_write_index_ = 0;
  int dac_read_index_ = 0;
  int dac_write_component_ = 0;
  int dac_read_component_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace qm
