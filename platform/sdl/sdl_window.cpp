// Shows the emulated screen in the window. The VGA's 320x200 and its text mode's 360x400
// both filled a 4:3 monitor, so their pixels were taller or wider than square; the picture
// keeps that shape at any window size.
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/x11_display.h"

namespace qm {
namespace {

// The window may be made no smaller than a 320x240 picture.
constexpr int kSmallestWidth = kWindowUnitWidth;
constexpr int kSmallestHeight = kWindowUnitHeight;

SDL_Rect ToSdlRect(const Placement& p) { return SDL_Rect{p.x, p.y, p.width, p.height}; }

std::array<uint32_t, 256> SurfaceColours(const Palette& palette,
                                         const SDL_PixelFormat* format) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& c = palette[i];
    colours[i] = SDL_MapRGB(format, To8Bit(c.r), To8Bit(c.g), To8Bit(c.b));
  }
  return colours;
}

// The largest whole multiple of 320x240 the display's free area holds beside its panels,
// leaving room for a title bar of the usual height.
std::pair<int, int> FirstWindowSize() {
  constexpr int kTitleBar = 32;
  SDL_Rect usable{0, 0, 960, 720 + kTitleBar};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = FirstWindowScale(usable.w, usable.h - kTitleBar);
  return {kSmallestWidth * scale, kSmallestHeight * scale};
}

// Whether a window of `width` x `height` fits on one of the displays there are now.
bool FitsSomeDisplay(int width, int height) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && width <= bounds.w && height <= bounds.h) {
      return true;
    }
  }
  return false;
}

// A place kept from another set of displays (a monitor since unplugged) may be off every
// screen there is now; a window is only put back where the middle of its top edge shows.
bool TopEdgeShows(int x, int y, int width) {
  const SDL_Point top{x + width / 2, y};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&top, &bounds)) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowLayout& layout, std::string* error) {
  // The game keeps its own time; a present must never wait for the display.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window's own pixels in shared memory, not an OpenGL texture of them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SdlWindow> w(new SdlWindow);
  w->scaling_ = layout.scaling;
  auto [width, height] = FirstWindowSize();
  if (layout.width > 0 && layout.height > 0 && !FitsSomeDisplay(layout.width, layout.height)) {
    // A size kept from a larger monitor, or written by hand: SDL refuses a window past
    // its limits, and one below them but past every display takes memory for nothing.
    std::fprintf(stderr,
                 "quillenmarsh: a window of %dx%d is larger than any display here; "
                 "opened at %dx%d\n",
                 layout.width, layout.height, width, height);
  } else if (layout.width > 0 && layout.height > 0) {
    width = std::max(layout.width, kSmallestWidth);
    height = std::max(layout.height, kSmallestHeight);
  }
  int x = layout.x.value_or(SDL_WINDOWPOS_CENTERED);
  int y = layout.y.value_or(SDL_WINDOWPOS_CENTERED);
  if (layout.x && layout.y && !TopEdgeShows(x, y, width)) {
    x = SDL_WINDOWPOS_CENTERED;
    y = SDL_WINDOWPOS_CENTERED;
  }
  w->window_ = SDL_CreateWindow("Quillenmarsh", x, y, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kSmallestWidth, kSmallestHeight);
  w->windowed_ = w->Layout();
  if (layout.full_screen) w->ToggleFullScreen();
  // A player who names a renderer gets it.
  const bool renderer_asked_for = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  if (!renderer_asked_for && !HasDirectRendering(w->window_)) {
    const SDL_Surface* surface = SDL_GetWindowSurface(w->window_);
    if (surface != nullptr && surface->format->BytesPerPixel == 4) return w;
  }
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (w->renderer_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;
  }
  if (!w->MakeTexture(Raster{kScreenWidth, kScreenHeight})) {
    *error = SDL_GetError();
    return nullptr;
  }
  return w;
}

bool SdlWindow::MakeTexture(Raster raster) {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_filled_ = false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               raster.width, raster.height);
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  texture_raster_ = raster;
  return true;
}

SdlWindow::~SdlWindow() {
  if (sharp_texture_ != nullptr) SDL_DestroyTexture(sharp_texture_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlWindow::Show(const FrameImage& image, const OverlayMask& marks) {
  return renderer_ != nullptr ? ShowThroughRenderer(image, marks) : ShowOnSurface(image, marks);
}

bool SdlWindow::ShowThroughRenderer(const FrameImage& image, const OverlayMask& marks) {
  // A texture of each raster in turn, as the mode changes.
  const Raster raster{image.width, image.height};
  if (raster != texture_raster_ && !MakeTexture(raster)) return true;
  const bool with_marks = marks.width == image.width && marks.height == image.height;
  // Only the band of rows that changed goes into the texture; the card scales it all.
  const bool whole = !texture_filled_ || image.palette != texture_image_.palette ||
                     !with_marks || texture_marks_.width != marks.width ||
                     texture_marks_.height != marks.height;
  const auto row_length = static_cast<size_t>(raster.width);
  int first = raster.height, end = 0;
  for (int y = 0; y < raster.height; ++y) {
    const size_t offset = static_cast<size_t>(y) * row_length;
    if (whole ||
        std::memcmp(&image.pixels[offset], &texture_image_.pixels[offset], row_length) != 0 ||
        marks.RowDiffers(texture_marks_, y)) {
      first = std::min(first, y);
      end = y + 1;
    }
  }
  if (first >= end) return false;  // the texture holds this picture, and the card shows it
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& c = image.palette[i];
    colours[i] = 0xFF000000u | static_cast<uint32_t>(To8Bit(c.r)) << 16 |
                 static_cast<uint32_t>(To8Bit(c.g)) << 8 | To8Bit(c.b);
  }
  void* pixels = nullptr;
  int pitch = 0;
  const SDL_Rect band{0, first, raster.width, end - first};
  if (first < end && SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0) {
    for (int y = first; y < end; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                              static_cast<ptrdiff_t>(y - first) * pitch);
      const uint8_t* from = &image.pixels[static_cast<size_t>(y) * row_length];
      if (with_marks && marks.HasMarks(y)) {
        const MarkPixel* mark = marks.Row(y);
        // The shade keeps the texture opaque.
        for (size_t x = 0; x < row_length; ++x) {
          row[x] = MarkedColour(colours[from[x]], mark[x]) | 0xFF000000u;
        }
      } else {
        for (size_t x = 0; x < row_length; ++x) row[x] = colours[from[x]];
      }
    }
    SDL_UnlockTexture(texture_);
    // The texture's copy takes the band; the rows outside it are the same already.
    if (whole) {
      texture_image_ = image;
    } else {
      std::copy(image.pixels.begin() + first * static_cast<ptrdiff_t>(row_length),
                image.pixels.begin() + end * static_cast<ptrdiff_t>(row_length),
                texture_image_.pixels.begin() + first * static_cast<ptrdiff_t>(row_length));
    }
    texture_marks_ = marks;
    texture_filled_ = with_marks;
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Placement placement = PicturePlacement(scaling_, raster, width, height);
  const SDL_Rect target = ToSdlRect(placement);
  SDL_Texture* shown = texture_;
  if (scaling_ == ScalingMode::kSharp && PrepareSharpTexture(raster, target.w, target.h)) {
    SDL_SetRenderTarget(renderer_, sharp_texture_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = sharp_texture_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &target);
  SDL_RenderPresent(renderer_);
  return true;
}

bool SdlWindow::PrepareSharpTexture(Raster raster, int width, int height) {
  const int big_width = raster.width * SharpMultiple(raster.width, width);
  const int big_height = raster.height * SharpMultiple(raster.height, height);
  if (sharp_texture_ != nullptr && big_width == sharp_width_ && big_height == sharp_height_) {
    return true;
  }
  if (sharp_failed_ || !SDL_RenderTargetSupported(renderer_)) return false;
  if (sharp_texture_ != nullptr) SDL_DestroyTexture(sharp_texture_);
  sharp_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, big_width, big_height);
  if (sharp_texture_ == nullptr) {
    // The card shows the picture nearest instead.
    sharp_failed_ = true;
    return false;
  }
  SDL_SetTextureScaleMode(sharp_texture_, SDL_ScaleModeLinear);
  sharp_width_ = big_width;
  sharp_height_ = big_height;
  return true;
}

bool SdlWindow::ShowOnSurface(const FrameImage& image, const OverlayMask& marks) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return true;
  ScalingMode mode = scaling_;
  const Raster raster{image.width, image.height};
  Placement placement = PicturePlacement(mode, raster, surface->w, surface->h);
  if (placement.x < 0 || placement.y < 0) {
    // Smaller than one whole pixel of each: the letterbox, nearest.
    mode = ScalingMode::kNearest;
    placement = Letterbox(surface->w, surface->h);
  }
  const SDL_Rect target = ToSdlRect(placement);
  if (target.w <= 0 || target.h <= 0) return true;
  // A new or resized surface, or a picture that stands elsewhere on it (integer scaling
  // of the other raster), means drawing it all, borders included. Otherwise only the rows
  // that changed are drawn and sent: in a game that is the ball and the edges of the
  // bricks.
  const bool whole = surface != surface_ || surface->w != surface_width_ ||
                     surface->h != surface_height_ || target.x != surface_target_.x ||
                     target.y != surface_target_.y || target.w != surface_target_.w ||
                     target.h != surface_target_.h;
  if (whole || scaler_.Width() != target.w || scaler_.Height() != target.h) {
    scaler_.Configure(mode, raster, target.w, target.h);
  }
  const std::array<uint32_t, 256> colours = SurfaceColours(image.palette, surface->format);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
  if (whole) {
    SDL_memset(surface->pixels, 0,
               static_cast<size_t>(surface->h) * static_cast<size_t>(surface->pitch));
  }
  uint32_t* origin = reinterpret_cast<uint32_t*>(
                         static_cast<uint8_t*>(surface->pixels) +
                         static_cast<ptrdiff_t>(target.y) * surface->pitch) +
                     target.x;
  const std::vector<PictureScaler::Rows>& drawn =
      scaler_.Draw(image, marks, colours, origin, surface->pitch / 4, whole);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!drawn.empty()) {
    rects_.clear();
    for (const PictureScaler::Rows& rows : drawn) {
      rects_.push_back({target.x, target.y + rows.first, target.w, rows.end - rows.first});
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  surface_ = surface;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  surface_target_ = target;
  return whole || !drawn.empty();
}

void SdlWindow::ToggleFullScreen() {
  const bool full = !full_screen_;
  if (full) windowed_ = Layout();
  full_screen_ = full;
  if (HasWindowManager(window_)) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // SDL puts the window back by the inside of its frame; the manager takes that for
    // the frame's corner, a title bar lower each time.
    if (!full && windowed_.x && windowed_.y) {
      SDL_SetWindowPosition(window_, *windowed_.x, *windowed_.y);
    }
  } else if (full) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x.value_or(SDL_WINDOWPOS_CENTERED),
                          windowed_.y.value_or(SDL_WINDOWPOS_CENTERED));
  }
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

WindowLayout SdlWindow::Layout() {
  if (!full_screen_) {
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    // A window manager puts the corner of its frame where the window is asked to stand,
    // so that is the place kept: the inside of the frame would creep down and right by
    // the frame's width at every start.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = 0;
    windowed_.x = x - left;
    windowed_.y = y - top;
  }
  WindowLayout layout = windowed_;
  layout.full_screen = full_screen_;
  layout.scaling = scaling_;
  return layout;
}

double SdlWindow::RefreshInterval() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    return 1.0 / mode.refresh_rate;
  }
  return 1.0 / 60;
}

}  // namespace qm
