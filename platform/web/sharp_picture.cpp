// Two passes: each game row that changed is scaled across once into its own row of canvas
// pixels, then every canvas row is a copy of one of those or a blend of two neighbours.
// Counted in whole numbers throughout, so a whole multiple blends nothing.
#include "platform/web/sharp_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/pixel_blend.h"

namespace qm {

uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0) return a;
  return Blend(a, b, weight) | 0xFF000000u;
}

std::vector<SharpPicture::Tap> SharpPicture::Taps(int count, int length) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(length, 0)));
  const int64_t n = count;
  const int64_t l = length;
  for (int64_t j = 0; j < l; ++j) {
    const int64_t a = j * n / l;
    const int64_t b = std::min(n - 1, ((j + 1) * n - 1) / l);
    Tap& tap = taps[static_cast<size_t>(j)];
    tap.first = static_cast<int32_t>(a);
    tap.second = static_cast<int32_t>(b);
    // The next pixel's share of this one, to the nearest 256th, a half rounded up.
    const int64_t share = 256 * ((j + 1) * n - b * l);
    tap.weight = b == a ? 0 : static_cast<uint32_t>((2 * share + n) / (2 * n));
  }
  return taps;
}

void SharpPicture::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  output_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  whole_ = true;
}

uint32_t* SharpPicture::Frame(int width, int height) {
  const size_t size = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (width != frame_width_ || height != frame_height_) {
    frame_width_ = width;
    frame_height_ = height;
    frame_.assign(size, 0);
    whole_ = true;
  }
  return frame_.data();
}

void SharpPicture::ScaleRow(int row) {
  const uint32_t* from = &frame_[static_cast<size_t>(row) * static_cast<size_t>(frame_width_)];
  uint32_t* to = &scaled_[static_cast<size_t>(row) * static_cast<size_t>(width_)];
  for (size_t x = 0; x < across_.size(); ++x) {
    const Tap& tap = across_[x];
    to[x] = tap.weight == 0 ? from[tap.first] : BlendPixels(from[tap.first], from[tap.second], tap.weight);
  }
}

const std::vector<SharpPicture::Rows>& SharpPicture::Draw(bool whole) {
  drawn_.clear();
  // Nothing to show yet, or nowhere to show it: all of it is drawn once there is.
  if (frame_.empty() || output_.empty()) {
    whole_ = true;
    return drawn_;
  }
  const auto row_length = static_cast<size_t>(frame_width_);
  if (whole_ || shown_.size() != frame_.size()) {
    whole = true;
    across_ = Taps(frame_width_, width_);
    down_ = Taps(frame_height_, height_);
    scaled_.assign(static_cast<size_t>(width_) * static_cast<size_t>(frame_height_), 0);
    changed_.assign(static_cast<size_t>(frame_height_), 1);
    shown_ = frame_;
    whole_ = false;
  }
  for (int g = 0; g < frame_height_; ++g) {
    const size_t offset = static_cast<size_t>(g) * row_length;
    char& changed = changed_[static_cast<size_t>(g)];
    changed = whole || std::memcmp(&frame_[offset], &shown_[offset], row_length * 4) != 0;
    if (!changed) continue;
    std::memcpy(&shown_[offset], &frame_[offset], row_length * 4);
    ScaleRow(g);
  }
  const auto width = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const Tap& tap = down_[static_cast<size_t>(y)];
    if (!changed_[static_cast<size_t>(tap.first)] && !changed_[static_cast<size_t>(tap.second)]) continue;
    uint32_t* row = &output_[static_cast<size_t>(y) * width];
    const uint32_t* top = &scaled_[static_cast<size_t>(tap.first) * width];
    if (tap.weight == 0) {
      std::memcpy(row, top, width * 4);
    } else {
      const uint32_t* bottom = &scaled_[static_cast<size_t>(tap.second) * width];
      for (size_t x = 0; x < width; ++x) row[x] = BlendPixels(top[x], bottom[x], tap.weight);
    }
    if (!drawn_.empty() && drawn_.back().end == y) {
      drawn_.back().end = y + 1;
    } else {
      drawn_.push_back(Rows{y, y + 1});
    }
  }
  return drawn_;
}

}  // namespace qm
