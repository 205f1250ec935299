// The host's marks over the picture, laid out in the picture's grid and drawn in our
// font, so that every host that shows them shows them alike.
#include "platform/kit/overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/font.h"

namespace qm {
namespace {

// Keeps a list of named, timed marks and draws them as centred lines into a mask that says
// picture, shade or ink for each pixel. Put, TakeDown and Expire edit the list and raise
// generation_ when they do. Draw rebuilds the whole mask from the list without looking at the
// time, so Expire has to run first for outdated marks to vanish. RowDiffers then compares two
// masks row by row.
constexpr int kLetter = 8;   // the font's cell
constexpr int kMargin = 3;   // shade around the letters
constexpr int kLineHeight = kLetter + 2 * kMargin;
constexpr int kLineGap = 2;

}  // namespace

bool OverlayMask::RowDiffers(const OverlayMask& other, int row) const {
  if (!HasMarks(row) && !other.HasMarks(row)) return false;
  const size_t offset = static_cast<size_t>(row) * kScreenWidth;
  return std::memcmp(&pixels[offset], &other.pixels[offset],
                     kScreenWidth * sizeof(MarkPixel)) != 0;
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

void Overlay::Draw(OverlayMask& mask) const {
  mask.pixels.fill(MarkPixel::kPicture);
  mask.first_row = mask.end_row = 0;
  if (marks_.empty()) return;
  const int lines = static_cast<int>(marks_.size());
  // Two marks take 2 * 14 + 2 = 30 rows, so the block starts at (200 - 30) / 2 = 85.
  const int block = lines * kLineHeight + (lines - 1) * kLineGap;
  int top = std::max(0, (kScreenHeight - block) / 2);
  mask.first_row = top;
  for (const Mark& m : marks_) {
    // Twelve lines fit in 200 rows. With thirteen the block starts at 0 and the last would span
    // 192 to 206, past the end of the mask, so it is left out.
    if (top + kLineHeight > kScreenHeight) break;
    const int letters = std::min(static_cast<int>(m.text.size()), kMaxLetters);
    const int width = letters * kLetter + 2 * kMargin;
    const int left = (kScreenWidth - width) / 2;
    for (int y = top; y < top + kLineHeight; ++y) {
      auto* row = &mask.pixels[static_cast<size_t>(y * kScreenWidth)];
      std::fill(row + left, row + left + width, MarkPixel::kShade);
    }
    for (int i = 0; i < letters; ++i) {
      const auto& glyph = Glyph(static_cast<uint8_t>(m.text[static_cast<size_t>(i)]));
      const int x0 = left + kMargin + i * kLetter;
      for (int j = 0; j < kLetter; ++j) {
        for (int b = 0; b < kLetter; ++b) {
          if ((glyph[static_cast<size_t>(j)] & (0x80 >> b)) == 0) continue;
          mask.pixels[static_cast<size_t>((top + kMargin + j) * kScreenWidth + x0 + b)] =
              MarkPixel::kInk;
        }
      }
    }
    // One past the last line really drawn, without the gap below it.
    mask.end_row = top + kLineHeight;
    top += kLineHeight + kLineGap;
  }
}

}  // namespace qm
