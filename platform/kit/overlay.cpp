// The host's marks over the picture, laid out in the picture's grid and drawn in our
// font, so that every host that shows them shows them alike.
#include "platform/kit/overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/font.h"
#include "platform/kit/text_font.h"

namespace qm {
namespace {

constexpr int kLetter = 8;   // a letter's width, in either font
constexpr int kMargin = 3;   // shade around the letters, in 320x200 pixels
constexpr int kLineGap = 2;

// Row `j` of a letter, from the font of a picture whose rows are `tall` times the
// graphics screen's.
uint8_t LetterRow(uint8_t code, int tall, int j) {
  if (tall == 1) return Glyph(code)[static_cast<size_t>(j)];
  return TallGlyph(code)[static_cast<size_t>(j)];
}

}  // namespace

std::vector<std::string> MarkLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t cut = text.size();
    size_t space = 0;
    if (cut > Overlay::kMaxLetters) {
      cut = text.rfind(' ', Overlay::kMaxLetters);
      space = cut == std::string_view::npos || cut == 0 ? 0 : 1;
      if (space == 0) cut = Overlay::kMaxLetters;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut + space);
  }
  return lines;
}

bool OverlayMask::RowDiffers(const OverlayMask& other, int row) const {
  const bool mine = HasMarks(row), theirs = other.HasMarks(row);
  if (!mine && !theirs) return false;
  const auto length = static_cast<size_t>(width);
  if (mine && theirs) return std::memcmp(Row(row), other.Row(row), length) != 0;
  // A row the marks stand on may still be the picture throughout (between two lines).
  const MarkPixel* marked = mine ? Row(row) : other.Row(row);
  return std::any_of(marked, marked + length,
                     [](MarkPixel p) { return p != MarkPixel::kPicture; });
}

// A known name keeps its place in the list, and so its line order on screen. The generation rises
// even if the text is the same.
void Overlay::Put(std::string_view name, std::string text, double until) {
  auto mark = std::find_if(marks_.begin(), marks_.end(),
                           [&](const Mark& m) { return m.name == name; });
  if (mark == marks_.end()) {
    marks_.push_back(Mark{std::string(name), std::move(text), until});
  } else {
    mark->text = std::move(text);
    mark->until = until;
  }
  ++generation_;
}

void Overlay::TakeDown(std::string_view name) {
  const auto gone = std::erase_if(marks_, [&](const Mark& m) { return m.name == name; });
  if (gone > 0) ++generation_;
}

// A mark goes at the very moment of its `until`, so waiting for the time NextExpiry gives is
// enough to remove it.
bool Overlay::Expire(double now) {
  const auto gone = std::erase_if(marks_, [&](const Mark& m) { return m.until <= now; });
  if (gone > 0) ++generation_;
  return gone > 0;
}

double Overlay::NextExpiry() const {
  double next = kForever;
  for (const Mark& m : marks_) next = std::min(next, m.until);
  return next;
}

void Overlay::Draw(OverlayMask& mask, int width, int height) const {
  mask.width = width;
  mask.height = height;
  mask.pixels.clear();
  mask.first_row = mask.end_row = 0;
  if (marks_.empty()) return;
  // The text screen's dots are half as tall as the graphics screen's pixels: its marks
  // take twice the rows, in the font twice as tall, and stand as large on the monitor.
  const int tall = height >= 2 * kScreenHeight ? 2 : 1;
  const int letter_height = kLetter * tall, margin_height = kMargin * tall;
  const int line_height = letter_height + 2 * margin_height;
  const int lines = static_cast<int>(marks_.size());
  const int block = lines * line_height + (lines - 1) * kLineGap * tall;
  int top = std::max(0, (height - block) / 2);
  // The lines that fit in the picture, and the rows they stand on.
  const int gap = kLineGap * tall;
  const int fitting = std::min(lines, (height - top + gap) / (line_height + gap));
  if (fitting <= 0) return;
  mask.first_row = top;
  mask.end_row = top + fitting * line_height + (fitting - 1) * gap;
  mask.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(mask.end_row - top),
                     MarkPixel::kPicture);
  for (const Mark& m : marks_) {
    if (top + line_height > height) break;
    const int letters = std::min(static_cast<int>(m.text.size()), kMaxLetters);
    const int shade_width = letters * kLetter + 2 * kMargin;
    const int left = std::max(0, (width - shade_width) / 2);
    auto at = [&](int x, int y) {
      return mask.pixels.begin() + static_cast<ptrdiff_t>(y - mask.first_row) * width + x;
    };
    for (int y = top; y < top + line_height; ++y) {
      std::fill(at(left, y), at(left + shade_width, y), MarkPixel::kShade);
    }
    for (int i = 0; i < letters; ++i) {
      const auto code = static_cast<uint8_t>(m.text[static_cast<size_t>(i)]);
      const int x0 = left + kMargin + i * kLetter;
      for (int j = 0; j < letter_height; ++j) {
        const uint8_t bits = LetterRow(code, tall, j);
        for (int b = 0; b < kLetter; ++b) {
          if ((bits & (0x80 >> b)) != 0) *at(x0 + b, top + margin_height + j) = MarkPixel::kInk;
        }
      }
    }
    top += line_height + gap;
  }
}

}  // namespace qm
