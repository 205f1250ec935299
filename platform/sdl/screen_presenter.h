// The emulated screen in the window: the picture, its blink and the host's marks over it
// sent as soon as one of them changed and only then, and from a loop that draws between
// polls (the calibration) no more than once a refresh.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/keyboard.h"
#include "platform/kit/frame_image.h"
#include "platform/kit/overlay.h"
#include "platform/screen.h"
#include "platform/sdl/present_watcher.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"

namespace qm {

class ScreenPresenter {
 public:
  ScreenPresenter(SdlWindow& window, const SdlClock& clock, PresentWatcher* watcher)
      : window_(window), clock_(clock), watcher_(watcher),
        refresh_interval_(window.RefreshInterval()) {}

  void Attach(const Screen& screen, const Keyboard& keyboard) {
    screen_ = &screen;
    keyboard_ = &keyboard;
  }
  // The marks over the picture: "Paused" and the notices, in real seconds.
  Overlay& Marks() { return overlay_; }
  // The window was uncovered, resized or changed: the next show draws it all.
  void WindowChanged();
  // The window went to another display, whose refresh may differ.
  void DisplayChanged();

  // Sends the picture when it, its blink or the marks over it changed. `busy`: the
  // program polls in a loop that draws between polls; then the window gets at most a
  // picture a refresh, and only once the loop has run that long, so that a frame,
  // which polls once half-way, is shown once, at its end.
  void ShowIfChanged(bool busy);
  // The program came back from a sleep: a loop that draws between polls starts here.
  void BusyFrom(double real) { busy_since_ = real; }
  double BusySince() const { return busy_since_; }
  bool ShownAny() const { return shown_any_; }
  // The next moment, in real seconds, at which the picture changes by itself: a blink
  // turns (not while the program's time stands) or a mark goes.
  double NextChange(bool time_stands) const;

 private:
  SdlWindow& window_;
  const SdlClock& clock_;
  PresentWatcher* watcher_;
  const Screen* screen_ = nullptr;
  const Keyboard* keyboard_ = nullptr;

  Overlay overlay_;
  OverlayMask marks_;
  uint64_t marks_generation_ = ~uint64_t{0};
  FrameImage image_;  // the picture made from the screen; the window keeps what it shows
  bool shown_any_ = false;
  uint64_t shown_generation_ = ~uint64_t{0};
  bool shown_blink_on_ = true;
  bool window_changed_ = true;
  double refresh_interval_;
  // Real seconds, pauses included.
  double last_shown_ = -std::numeric_limits<double>::infinity();
  double busy_since_ = 0;
};

}  // namespace qm
