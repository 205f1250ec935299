// The window that shows the emulated screen: 320x200 stretched to 4:3 as on a CRT,
// letterboxed, nearest-neighbour, in a window or full screen.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"

namespace qm {

class SdlWindow {
 public:
  // Nothing, with the reason in `error`, when the window cannot be made.
  static std::unique_ptr<SdlWindow> Open(std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void Show(const FrameImage& image);
  // The next Show draws everything: the window was uncovered, resized or changed.
  void Invalidate() { surface_ = nullptr; }
  void ToggleFullScreen();
  // The display's refresh period: the screen is never shown more often.
  double RefreshInterval() const;

 private:
  SdlWindow() = default;
  // With a graphics card: a streaming texture the card scales.
  void ShowThroughRenderer(const FrameImage& image);
  // Without one: the picture scaled into the window's own pixels.
  void ShowOnSurface(const FrameImage& image);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn on, to see it change
  int surface_width_ = 0;
  int surface_height_ = 0;
  std::vector<int> columns_;  // the screen column for each column of the scaled picture
  FrameImage shown_;          // what the surface shows, so that only changed rows are drawn
  std::vector<SDL_Rect> rects_;
};

}  // namespace qm
