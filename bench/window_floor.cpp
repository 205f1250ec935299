// The floor the window game is measured against (bench/frame_pacing.sh and
// bench/cpu_footprint.sh): the least an SDL program does for the game's work. With --play
// it moves ten bricks up a row and a ball by the keys a and d every 27.4627 ms, sleeping
// once a frame to the frame's deadline, scaled nearest into the window's own pixels, and
// sends only the rows that changed, in one call; with --wait
// it shows one picture and sleeps in SDL_WaitEvent. It writes the game's present log.
#include <SDL.h>
#include <time.h>

#include <cerrno>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/present_log.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr double kFrame = 16 * 2048 / 1193180.0;  // the game's frame at difficulty's pace

using Picture = std::array<uint8_t, kWidth * kHeight>;

struct Scene {
  std::array<int, 10> brick_y{};
  int ball_x = 100;

  Scene() {
    for (size_t i = 0; i < brick_y.size(); ++i) brick_y[i] = 20 + static_cast<int>(i) * 11;
  }
  void Step() {
    for (int& y : brick_y) y = y <= 2 ? 120 : y - 1;
  }
  void Draw(Picture& p) const {
    p.fill(0);
    for (size_t i = 0; i < brick_y.size(); ++i) {
      for (int y = brick_y[i]; y < brick_y[i] + 10; ++y) {
        std::fill_n(&p[static_cast<size_t>(y * kWidth) + 4 + i * 24], 22, uint8_t{1});
      }
    }
    for (int y = 60; y < 72; ++y) {
      std::fill_n(&p[static_cast<size_t>(y * kWidth + ball_x)], 12, uint8_t{2});
    }
  }
};

// Seconds on the monotonic clock, the one the floor sleeps on.
double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class Floor {
 public:
  bool Open(int scale) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("Quillenmarsh floor", SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, 0);
    if (window_ == nullptr) return false;
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_KEYUP}) {
      SDL_EventState(type, SDL_IGNORE);
    }
    log_ = qm::PresentLog::FromEnvironment();
    start_ = Now();

    return true;
  }
  ~Floor() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void Wait() {
    Show(true);
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
      if (event.type == SDL_QUIT) return;
      if (event.type == SDL_WINDOWEVENT) Show(true);
    }
  }

  void Play() {
    double next = Now() + kFrame;
    for (;;) {
      if (!WaitUntil(next)) return;
      next += kFrame;
      scene_.Step();
      if (!keys_.empty()) {
        scene_.ball_x = std::clamp(scene_.ball_x + (keys_.front() == 'a' ? -2 : 2), 0, 300);
        keys_.pop_front();
      }
      Show(false);
    }
  }

 private:
  bool Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_TEXTINPUT && (event.text.text[0] == 'a' || event.text.text[0] == 'd')) {
      keys_.push_back(event.text.text[0]);
      if (log_ != nullptr) log_->KeyTyped(Now() - start_);
    }
    return true;
  }

  // One sleep a frame, to the frame's own deadline on the monotonic clock, and the keys
  // that came meanwhile taken after it: the least a program that shows a frame every
  // 27.46 ms can do. (It once waited for events in whole milliseconds to 1.5 ms before the
  // deadline; the wait truncated to 0 and spun.)
  bool WaitUntil(double t) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(t);
    deadline.tv_nsec = static_cast<long>((t - static_cast<double>(deadline.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (!Handle(event)) return false;
    }
    return true;
  }

  void Show(bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    whole = whole || surface->w != width_ || surface->h != height_;
    width_ = surface->w;
    height_ = surface->h;
    if (columns_.size() != static_cast<size_t>(width_)) {
      columns_.resize(static_cast<size_t>(width_));
      for (int x = 0; x < width_; ++x) columns_[static_cast<size_t>(x)] = x * kWidth / width_;
    }
    scene_.Draw(picture_);
    const uint32_t colours[3] = {SDL_MapRGB(surface->format, 0, 0, 0),
                                 SDL_MapRGB(surface->format, 170, 85, 0),
                                 SDL_MapRGB(surface->format, 255, 85, 85)};
    rects_.clear();
    for (int y = 0; y < height_; ++y) {
      const int source = y * kHeight / height_;
      const uint8_t* from = &picture_[static_cast<size_t>(source * kWidth)];
      if (!whole && std::memcmp(from, &shown_[static_cast<size_t>(source * kWidth)], kWidth) == 0) {
        continue;
      }
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
      for (size_t x = 0; x < columns_.size(); ++x) row[x] = colours[from[columns_[x]]];
      if (!rects_.empty() && rects_.back().y + rects_.back().h == y) {
        ++rects_.back().h;
      } else {
        rects_.push_back({0, y, width_, 1});
      }
    }
    shown_ = picture_;
    if (rects_.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    if (log_ != nullptr) log_->Presented(Now() - start_, keys_.size());
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<qm::PresentLog> log_;
  double start_ = 0;
  Scene scene_;
  Picture picture_{};
  Picture shown_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<int> columns_;  // the picture's column for each of the window's
  std::vector<SDL_Rect> rects_;
  std::deque<char> keys_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool play = argc > 1 && std::string_view(argv[1]) == "--play";
  const int scale = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 8) : 4;
  Floor floor;
  if (!floor.Open(scale)) {
    std::fprintf(stderr, "window-floor: %s\n", SDL_GetError());
    return 1;
  }
  if (play) {
    floor.Play();
  } else {
    floor.Wait();
  }
  return 0;
}
