// Shows the emulated screen in the window. The VGA's 320x200 filled a 4:3 monitor, so
// its pixels were taller than wide; the picture keeps that shape at any window size.
#include "platform/sdl/sdl_window.h"

#include <cstring>

#include "platform/sdl/direct_rendering.h"
#include "platform/sdl/letterbox.h"

namespace qm {
namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;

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

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(std::string* error) {
  // The game keeps its own time; a present must never wait for the display.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window's own pixels in shared memory, not an OpenGL texture of them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SdlWindow> w(new SdlWindow);
  w->window_ = SDL_CreateWindow("Quillenmarsh", SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, kStartWidth, kStartHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kStartWidth / 3, kStartHeight / 3);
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
  w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (w->texture_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(w->texture_, SDL_ScaleModeNearest);
  return w;
}

SdlWindow::~SdlWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void SdlWindow::Show(const FrameImage& image) {
  if (renderer_ != nullptr) {
    ShowThroughRenderer(image);
  } else {
    ShowOnSurface(image);
  }
}

void SdlWindow::ShowThroughRenderer(const FrameImage& image) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& c = image.palette[i];
    colours[i] = 0xFF000000u | static_cast<uint32_t>(To8Bit(c.r)) << 16 |
                 static_cast<uint32_t>(To8Bit(c.g)) << 8 | To8Bit(c.b);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* from = &image.pixels[static_cast<size_t>(y) * kScreenWidth];
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[from[x]];
    }
    SDL_UnlockTexture(texture_);
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect target = ToSdlRect(Letterbox(width, height));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::ShowOnSurface(const FrameImage& image) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  const SDL_Rect target = ToSdlRect(Letterbox(surface->w, surface->h));
  if (target.w <= 0 || target.h <= 0) return;
  // A new or resized surface, or new colours, mean drawing it all, borders included.
  // Otherwise only the rows that changed are drawn and sent: in a game that is the
  // ball and the edges of the bricks.
  const bool whole = surface != surface_ || surface->w != surface_width_ ||
                     surface->h != surface_height_ || image.palette != shown_.palette;
  if (columns_.size() != static_cast<size_t>(target.w)) {
    columns_.resize(static_cast<size_t>(target.w));
    for (int x = 0; x < target.w; ++x) {
      columns_[static_cast<size_t>(x)] = x * kScreenWidth / target.w;
    }
  }
  const std::array<uint32_t, 256> colours = SurfaceColours(image.palette, surface->format);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) {
    SDL_memset(surface->pixels, 0, static_cast<size_t>(surface->h) * surface->pitch);
  }
  rects_.clear();
  int last_source = -1;
  bool last_changed = false;
  const uint32_t* last_row = nullptr;
  for (int y = 0; y < target.h; ++y) {
    const int source = y * kScreenHeight / target.h;
    const size_t offset = static_cast<size_t>(source) * kScreenWidth;
    if (source != last_source) {
      last_changed = whole || std::memcmp(&image.pixels[offset], &shown_.pixels[offset],
                                          kScreenWidth) != 0;
    }
    if (!last_changed) {
      last_source = source;
      continue;
    }
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                    static_cast<ptrdiff_t>(target.y + y) * surface->pitch) +
        target.x;
    if (source == last_source) {
      std::memcpy(row, last_row, static_cast<size_t>(target.w) * sizeof(uint32_t));
    } else {
      const uint8_t* from = &image.pixels[offset];
      for (size_t x = 0; x < columns_.size(); ++x) row[x] = colours[from[columns_[x]]];
    }
    last_source = source;
    last_row = row;
    if (!rects_.empty() && rects_.back().y + rects_.back().h == target.y + y) {
      ++rects_.back().h;
    } else {
      rects_.push_back({target.x, target.y + y, target.w, 1});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  shown_ = image;
  surface_ = surface;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
}

void SdlWindow::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

double SdlWindow::RefreshInterval() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    return 1.0 / mode.refresh_rate;
  }
  return 1.0 / 60;
}

}  // namespace qm
