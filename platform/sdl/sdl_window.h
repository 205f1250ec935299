// The window that shows the emulated screen: 320x200 or 360x400 stretched to 4:3 as on
// a CRT, letterboxed, scaled sharp, nearest or by whole pixels, in a window or full screen, with
// the host's marks over it. Only the rows that changed are drawn again.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"
#include "platform/kit/overlay.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_scaler.h"

namespace qm {

// Where and how the window stands; what the player leaves is what the next game opens.
struct WindowLayout {
  int width = 0;  // the picture's area; 0: the largest whole multiple that fits
  int height = 0;
  std::optional<int> x;  // nothing: in the middle of the display
  std::optional<int> y;
  bool full_screen = false;
  ScalingMode scaling = ScalingMode::kSharp;
};

class SdlWindow {
 public:
  // Nothing, with the reason in `error`, when the window cannot be made.
  static std::unique_ptr<SdlWindow> Open(const WindowLayout& layout, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // The picture with `marks` over it. False when the window shows just that already and
  // nothing was sent.
  bool Show(const FrameImage& image, const OverlayMask& marks);
  // The next Show draws everything: the window was uncovered, resized or changed.
  void Invalidate() {
    surface_ = nullptr;
    texture_filled_ = false;
  }
  void ToggleFullScreen();
  // Where the window stands now: its size and place out of full screen.
  WindowLayout Layout();
  // The display's refresh period: the screen is never shown more often.
  double RefreshInterval() const;

 private:
  SdlWindow() = default;
  // With a graphics card: a streaming texture the card scales.
  bool ShowThroughRenderer(const FrameImage& image, const OverlayMask& marks);
  // Without one: the picture scaled into the window's own pixels.
  bool ShowOnSurface(const FrameImage& image, const OverlayMask& marks);

  // Sharp scaling on the card: the picture drawn nearest into a whole multiple of itself,
  // which the card then reduces smoothly. False when the card cannot.
  bool PrepareSharpTexture(Raster raster, int width, int height);
  // The streaming texture for pictures of `raster`; false when the card has none.
  bool MakeTexture(Raster raster);

  ScalingMode scaling_ = ScalingMode::kSharp;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Raster texture_raster_;
  // What the texture holds, so that only the rows that changed go into it; empty until
  // the first picture fills it, and for good in a window drawn without a renderer.
  FrameImage texture_image_{.width = 0, .height = 0, .pixels = {}};
  OverlayMask texture_marks_;
  bool texture_filled_ = false;
  SDL_Texture* sharp_texture_ = nullptr;  // the whole multiple, for sharp scaling
  int sharp_width_ = 0;
  int sharp_height_ = 0;
  bool sharp_failed_ = false;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn on, to see it change
  int surface_width_ = 0;
  int surface_height_ = 0;
  SDL_Rect surface_target_{0, 0, 0, 0};  // where the picture stood on it
  PictureScaler scaler_;
  std::vector<SDL_Rect> rects_;
  bool full_screen_ = false;
  WindowLayout windowed_;  // the size and place out of full screen, kept as it moves
};

}  // namespace qm
