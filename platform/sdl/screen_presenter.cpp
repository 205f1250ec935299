// A reprint that draws the pixels that were there is no show: the picture made from the
// screen is compared with the one the window has before anything is sent.
#include "platform/sdl/screen_presenter.h"

#include <algorithm>
#include <utility>

namespace qm {

void ScreenPresenter::WindowChanged() {
  window_.Invalidate();
  window_changed_ = true;
}

void ScreenPresenter::DisplayChanged() {
  refresh_interval_ = window_.RefreshInterval();
  WindowChanged();
}

void ScreenPresenter::ShowIfChanged(bool busy) {
  if (screen_ == nullptr) return;
  const double real = clock_.RealNow();
  overlay_.Expire(real);
  if (busy && (real - busy_since_ < refresh_interval_ || real - last_shown_ < refresh_interval_)) {
    return;
  }
  const bool blink_on = BlinkOn(clock_.Now());
  const bool blink_turned = blink_on != shown_blink_on_ && HasBlinkingCells(*screen_);
  const bool marks_changed = overlay_.Generation() != marks_generation_;
  if (screen_->Generation() == shown_generation_ && !blink_turned && !marks_changed &&
      !window_changed_) {
    return;
  }
  RenderFrame(*screen_, image_, blink_on);
  shown_generation_ = screen_->Generation();
  shown_blink_on_ = blink_on;
  // The marks stand on the picture's raster, which a change of mode changes.
  const bool marks_redrawn =
      marks_changed || marks_.width != image_.width || marks_.height != image_.height;
  if (marks_redrawn) {
    overlay_.Draw(marks_, image_.width, image_.height);
    marks_generation_ = overlay_.Generation();
  }
  const size_t keys_waiting = keyboard_ != nullptr ? keyboard_->Queued() : 0;
  if (shown_any_ && !marks_redrawn && !window_changed_ && image_.pixels == shown_.pixels &&
      image_.palette == shown_.palette) {
    if (watcher_ != nullptr && !busy) watcher_->Unchanged(keys_waiting);
    return;
  }
  window_.Show(image_, marks_);
  // The picture made becomes the one shown, and the old one is the next to be drawn over
  // whole: no copy of the picture a frame.
  std::swap(shown_, image_);
  shown_any_ = true;
  window_changed_ = false;
  last_shown_ = clock_.RealNow();
  if (watcher_ != nullptr) watcher_->Presented(last_shown_, keys_waiting);
}

double ScreenPresenter::NextChange(bool time_stands) const {
  double next = overlay_.NextExpiry();
  if (time_stands || screen_ == nullptr || !HasBlinkingCells(*screen_)) return next;
  const double now = clock_.Now();
  return std::min(next, clock_.RealNow() + (NextBlinkChange(now) - now));
}

}  // namespace qm
