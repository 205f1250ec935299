// Two passes, as a graphics card would: a game row is scaled across into a row of screen
// pixels, then every screen row is a copy of one of those or a blend of two neighbours.
// The screen rows go down in order, so the two game rows the latest one needs are all
// that is kept of the first pass: 7.5 KB at 960 pixels across, where every game row's
// was 1.5 MB for the text screen.
#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace qm {

void PictureScaler::Configure(ScalingMode mode, Raster raster, int width, int height) {
  mode_ = mode;
  raster_ = raster;
  columns_ = ScaleTaps(mode, raster.width, width);
  // Nearest across, as sharp scaling is at a whole multiple: each pixel a plain copy.
  columns_nearest_ = std::all_of(columns_.begin(), columns_.end(),
                                 [](const Tap& tap) { return tap.weight == 0; });
  nearest_columns_.clear();
  for (const Tap& tap : columns_) nearest_columns_.push_back(static_cast<uint16_t>(tap.first));
  rows_ = ScaleTaps(mode, raster.height, height);
  for (ScaledRow& slot : scaled_) {
    slot.row = -1;
    slot.pixels.assign(columns_.size(), 0);
  }
  changed_.assign(static_cast<size_t>(raster.height), 0);
  marked_.assign(static_cast<size_t>(raster.width), 0);
  drawn_ = false;
}

void PictureScaler::ScaleAcross(const FrameImage& image, const OverlayMask* marks,
                                const std::array<uint32_t, 256>& colours, int g,
                                uint32_t* row) {
  const auto row_length = static_cast<size_t>(image.width);
  const uint8_t* from = &image.pixels[static_cast<size_t>(g) * row_length];
  // The row in colours, a row under a mark with the mark's, then scaled across.
  if (marks != nullptr && marks->HasMarks(g)) {
    const MarkPixel* mark = marks->Row(g);
    for (size_t x = 0; x < row_length; ++x) marked_[x] = MarkedColour(colours[from[x]], mark[x]);
  } else {
    for (size_t x = 0; x < row_length; ++x) marked_[x] = colours[from[x]];
  }
  const uint32_t* source = marked_.data();
  const size_t width = columns_.size();
  if (columns_nearest_) {
    const uint16_t* column = nearest_columns_.data();
    for (size_t x = 0; x < width; ++x) row[x] = source[column[x]];
  } else {
    for (size_t x = 0; x < width; ++x) {
      const Tap& tap = columns_[x];
      row[x] = tap.weight == 0 ? source[tap.first]
                               : Blend(source[tap.first], source[tap.second],
                                       static_cast<uint32_t>(tap.weight));
    }
  }
}

const std::vector<PictureScaler::Rows>& PictureScaler::Draw(
    const FrameImage& image, const OverlayMask& marks, const std::array<uint32_t, 256>& colours,
    uint32_t* out, int pitch, bool whole) {
  const Raster raster{image.width, image.height};
  if (raster != raster_) Configure(mode_, raster, Width(), Height());
  const bool with_marks = marks.width == image.width && marks.height == image.height;
  const bool marks_shown = shown_marks_.width == image.width && shown_marks_.height == image.height;
  whole = whole || !drawn_ || colours != shown_colours_ || !marks_shown;
  const size_t width = columns_.size();
  const auto row_length = static_cast<size_t>(raster.width);
  // What was drawn is kept as the rows that changed come: the others are the same already.
  const bool keep_all = whole || shown_.pixels.size() != image.pixels.size();
  for (int g = 0; g < raster.height; ++g) {
    const size_t offset = static_cast<size_t>(g) * row_length;
    const uint8_t* from = &image.pixels[offset];
    char& changed = changed_[static_cast<size_t>(g)];
    changed = whole || std::memcmp(from, &shown_.pixels[offset], row_length) != 0 ||
              (with_marks && marks.RowDiffers(shown_marks_, g)) ||
              (!with_marks && shown_marks_.HasMarks(g));
    if (changed && !keep_all) std::memcpy(&shown_.pixels[offset], from, row_length);
  }
  for (ScaledRow& slot : scaled_) slot.row = -1;
  // Game row `g` scaled across, into the slot of the row further up, never into `keep`.
  auto scaled = [&](int g, const uint32_t* keep) -> const uint32_t* {
    for (const ScaledRow& slot : scaled_) {
      if (slot.row == g) return slot.pixels.data();
    }
    ScaledRow& slot = scaled_[0].pixels.data() == keep   ? scaled_[1]
                      : scaled_[1].pixels.data() == keep ? scaled_[0]
                      : scaled_[0].row < scaled_[1].row  ? scaled_[0]
                                                         : scaled_[1];
    slot.row = g;
    ScaleAcross(image, with_marks ? &marks : nullptr, colours, g, slot.pixels.data());
    return slot.pixels.data();
  };
  drawn_rows_.clear();
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& tap = rows_[y];
    if (!changed_[static_cast<size_t>(tap.first)] &&
        !changed_[static_cast<size_t>(tap.second)]) {
      continue;
    }
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * pitch;
    const uint32_t* first = scaled(tap.first, nullptr);
    if (tap.weight == 0) {
      std::memcpy(row, first, width * sizeof(uint32_t));
    } else {
      const uint32_t* second = scaled(tap.second, first);
      const auto weight = static_cast<uint32_t>(tap.weight);
      for (size_t x = 0; x < width; ++x) row[x] = Blend(first[x], second[x], weight);
    }
    const int at = static_cast<int>(y);
    if (!drawn_rows_.empty() && drawn_rows_.back().end == at) {
      ++drawn_rows_.back().end;
    } else {
      drawn_rows_.push_back({at, at + 1});
    }
  }
  if (keep_all) {
    shown_.width = image.width;
    shown_.height = image.height;
    shown_.pixels = image.pixels;
  }
  if (with_marks) {
    shown_marks_ = marks;
  } else if (!marks_shown || shown_marks_.first_row < shown_marks_.end_row) {
    shown_marks_.width = raster.width;
    shown_marks_.height = raster.height;
    shown_marks_.pixels.clear();
    shown_marks_.first_row = shown_marks_.end_row = 0;
  }
  shown_colours_ = colours;
  drawn_ = true;
  return drawn_rows_;
}

}  // namespace qm
