// Animated GIF through giflib's encoder, one frame at a time: a run of an hour holds two
// pictures in memory, the one the file shows so far and the one waiting for its delay.
// Every frame leaves the picture under it as it is ("do not dispose"), so a frame needs
// only the rectangle in which a colour changed.
#include "platform/headless/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace qm {
namespace {

int PutBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::ostream*>(gif->UserData);
  out->write(reinterpret_cast<const char*>(bytes), count);
  return *out ? count : 0;
}

// How a screen's raster stands in the movie's picture: each of its pixels a block of
// `x_scale` by `y_scale`, `left` pixels of border on each side.
struct Blocks {
  int x_scale, y_scale, left;
};

// Both rasters are three movie pixels to a pixel across.
constexpr int kAcross = 3;

Blocks BlocksOf(const FrameImage& image) {
  if (image.width == kTextRasterWidth) return Blocks{kAcross, 2, 0};
  return Blocks{kAcross, 4, (kMovieWidth - kAcross * kScreenWidth) / 2};
}

// The colour numbers of `width` pixels of the movie's row `y` from column `left` on.
void MovieRow(const FrameImage& image, int y, int left, int width, uint8_t* out) {
  const Blocks b = BlocksOf(image);
  const uint8_t* row =
      &image.pixels[static_cast<size_t>(y / b.y_scale) * static_cast<size_t>(image.width)];
  const int end = b.left + kAcross * image.width;
  for (int i = 0, x = left; i < width; ++i, ++x) {
    out[i] = x < b.left || x >= end ? 0 : row[(x - b.left) / kAcross];
  }
}

// The colour the movie's pixel (x, y) shows, which is what a viewer sees: a new palette
// over the same indices changes the picture, and other indices of the same colour do not.
Rgb6 Colour(const FrameImage& image, int x, int y) {
  return image.palette[MovieIndex(image, x, y)];
}

// Whether the raster's row `y` shows the same in both, for two images of one raster.
bool SameRow(const FrameImage& a, const FrameImage& b, bool same_palette, int y) {
  const size_t from = static_cast<size_t>(y) * static_cast<size_t>(a.width);
  const size_t end = from + static_cast<size_t>(a.width);
  if (same_palette && std::equal(&a.pixels[from], &a.pixels[from] + a.width, &b.pixels[from])) {
    return true;
  }
  for (size_t i = from; i < end; ++i) {
    if (a.palette[a.pixels[i]] != b.palette[b.pixels[i]]) return false;
  }
  return true;
}

bool LooksTheSame(const FrameImage& a, const FrameImage& b) {
  if (!a.SameRaster(b)) return false;
  const bool same_palette = a.palette == b.palette;
  for (int y = 0; y < a.height; ++y) {
    if (!SameRow(a, b, same_palette, y)) return false;
  }
  return true;
}

struct Rectangle {
  int left = kMovieWidth, top = kMovieHeight, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < left; }
};

// The rectangle of the movie's picture in which a colour changed.
Rectangle Changed(const FrameImage& before, const FrameImage& after) {
  Rectangle r;
  if (!before.SameRaster(after)) {
    // The other screen: every pixel that shows differently, border and all.
    for (int y = 0; y < kMovieHeight; ++y) {
      int x = 0;
      while (x < kMovieWidth && Colour(before, x, y) == Colour(after, x, y)) ++x;
      if (x == kMovieWidth) continue;
      r.top = std::min(r.top, y);
      r.bottom = y;
      r.left = std::min(r.left, x);
      int last = kMovieWidth - 1;
      while (last > r.right && Colour(before, last, y) == Colour(after, last, y)) --last;
      r.right = std::max(r.right, last);
    }
    return r;
  }
  const bool same_palette = before.palette == after.palette;
  const size_t width = static_cast<size_t>(after.width);
  int left = after.width, top = after.height, right = -1, bottom = -1;
  for (int y = 0; y < after.height; ++y) {
    if (SameRow(before, after, same_palette, y)) continue;
    top = std::min(top, y);
    bottom = y;
    const size_t row = static_cast<size_t>(y) * width;
    auto same = [&](int x) {
      const size_t i = row + static_cast<size_t>(x);
      return (same_palette && before.pixels[i] == after.pixels[i]) ||
             before.palette[before.pixels[i]] == after.palette[after.pixels[i]];
    };
    int x = 0;
    while (x < left && same(x)) ++x;
    left = std::min(left, x);
    x = after.width - 1;
    while (x > right && same(x)) --x;
    right = std::max(right, x);
  }
  const Blocks b = BlocksOf(after);
  if (b.left > 0 && before.palette[0] != after.palette[0]) {
    // The border is colour 0 too.
    return Rectangle{0, 0, kMovieWidth - 1, kMovieHeight - 1};
  }
  if (right < left) return r;
  r.left = b.left + left * b.x_scale;
  r.right = b.left + (right + 1) * b.x_scale - 1;
  r.top = top * b.y_scale;
  r.bottom = (bottom + 1) * b.y_scale - 1;
  return r;
}

// The emulated DAC's 256 colours at the 8 bits the shots show them with.
ColorMapObject* ColourMap(const Palette& palette) {
  GifColorType colours[256];
  for (size_t i = 0; i < 256; ++i) {
    colours[i].Red = To8Bit(palette[i].r);
    colours[i].Green = To8Bit(palette[i].g);
    colours[i].Blue = To8Bit(palette[i].b);
  }
  return GifMakeMapObject(256, colours);
}

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

uint8_t MovieIndex(const FrameImage& image, int x, int y) {
  const Blocks b = BlocksOf(image);
  const int column = (x - b.left) / b.x_scale;
  if (x < b.left || column >= image.width) return 0;
  return image.At(column, y / b.y_scale);
}

GifMovie::GifMovie(std::ostream& out) : out_(out) {
  int error = 0;
  gif_ = EGifOpen(&out_, PutBytes, &error);
  if (gif_ == nullptr) {
    failed_ = true;
    error_ = error;
    return;
  }
  // The frames' delays and disposal are GIF89a's.
  EGifSetGifVersion(gif_, true);
}

GifMovie::~GifMovie() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifMovie::Check(int result) {
  if (result == GIF_OK || failed_) return;
  failed_ = true;
  error_ = gif_->Error;
}

void GifMovie::Picture(int64_t hundredth, const FrameImage& image) {
  if (ended_) return;
  if (has_pending_ && hundredth == pending_at_) {
    pending_ = image;
    return;
  }
  if (has_pending_) {
    if (LooksTheSame(pending_, image)) return;
    WritePending(hundredth - pending_at_);
  }
  pending_ = image;
  pending_at_ = hundredth;
  has_pending_ = true;
}

void GifMovie::End(int64_t hundredth) {
  if (ended_) return;
  if (has_pending_) WritePending(std::max<int64_t>(0, hundredth - pending_at_));
  ended_ = true;
}

void GifMovie::WritePending(int64_t delay) {
  has_pending_ = false;
  if (failed_) return;
  if (!started_) {
    global_ = pending_.palette;
    std::unique_ptr<ColorMapObject, MapFree> map(ColourMap(global_));
    Check(EGifPutScreenDesc(gif_, kMovieWidth, kMovieHeight, 8, 0, map.get()));
    started_ = true;
    WriteFrame(0, 0, kMovieWidth, kMovieHeight, pending_, delay, false);
  } else {
    Rectangle r = Changed(shown_, pending_);
    // Nothing that shows changed, yet the time must be kept: one pixel as it stands.
    if (r.Empty()) r = Rectangle{0, 0, 0, 0};
    WriteFrame(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, pending_, delay, true);
  }
  shown_ = pending_;
}

void GifMovie::WriteFrame(int left, int top, int width, int height, const FrameImage& image,
                          int64_t delay, bool over_shown) {
  std::unique_ptr<ColorMapObject, MapFree> local;
  if (image.palette != global_) local.reset(ColourMap(image.palette));
  // Pixels of the rectangle that stay as they were are drawn in a colour number the
  // frame does not use, marked see-through: the encoder packs runs of one number tightly.
  int clear = NO_TRANSPARENT_COLOR;
  std::vector<uint8_t> drawn(static_cast<size_t>(width)), under(static_cast<size_t>(width));
  if (over_shown) {
    std::array<bool, 256> used{};
    for (int y = top; y < top + height; ++y) {
      MovieRow(image, y, left, width, drawn.data());
      for (uint8_t index : drawn) used[index] = true;
    }
    for (int i = 255; i >= 0 && clear == NO_TRANSPARENT_COLOR; --i) {
      if (!used[static_cast<size_t>(i)]) clear = i;
    }
  }
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (bool first = true; first || delay > 0; first = false) {
    const int64_t part = std::min(delay, kLongestGifDelay);
    delay -= part;
    if (!first) {
      // The picture stands on: a pixel of it again, in the colour it has.
      left = top = 0;
      width = height = 1;
      clear = NO_TRANSPARENT_COLOR;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(part);
    control.TransparentColor = clear;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
    // giflib keeps a copy of the last frame's own colour table and, when the next frame
    // has none, forgets it without freeing it.
    if (!local && gif_->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    Check(EGifPutImageDesc(gif_, left, top, width, height, false, local.get()));
    const bool same_palette = shown_.palette == image.palette;
    for (int y = top; y < top + height && !failed_; ++y) {
      MovieRow(image, y, left, width, drawn.data());
      if (clear != NO_TRANSPARENT_COLOR) MovieRow(shown_, y, left, width, under.data());
      for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
        const uint8_t was = under[i], is = drawn[i];
        const bool stays =
            clear != NO_TRANSPARENT_COLOR &&
            ((same_palette && was == is) || shown_.palette[was] == image.palette[is]);
        row[i] = stays ? static_cast<GifPixelType>(clear) : is;
      }
      Check(EGifPutLine(gif_, row.data(), width));
    }
    if (failed_) return;
  }
}

bool GifMovie::Close(std::string* error) {
  End(pending_at_);
  if (gif_ != nullptr) {
    int close_error = 0;
    if (!started_ && !failed_) {
      // A run that showed nothing still makes a file that opens.
      std::unique_ptr<ColorMapObject, MapFree> map(ColourMap(global_));
      Check(EGifPutScreenDesc(gif_, kMovieWidth, kMovieHeight, 8, 0, map.get()));
    }
    if (EGifCloseFile(gif_, &close_error) != GIF_OK && !failed_) {
      failed_ = true;
      error_ = close_error;
    }
    gif_ = nullptr;
  }
  out_.flush();
  if (!out_) {
    error->clear();
    return false;
  }
  if (failed_) {
    const char* why = GifErrorString(error_);
    *error = why != nullptr ? why : "giflib failed";
    return false;
  }
  return true;
}

}  // namespace qm
