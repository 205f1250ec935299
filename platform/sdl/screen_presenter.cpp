// A reprint that draws the pixels that were there is no show: the window compares the
// picture made from the screen with the one it has, row by row, and sends only the rows
// that differ.
#include "platform/sdl/screen_presenter.h"

#include <algorithm>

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
  // The window keeps what it shows and sends only the rows that differ from it: a
  // picture with none sends nothing.
  if (!window_.Show(image_, marks_)) {
    if (watcher_ != nullptr && !busy) watcher_->Unchanged(keys_waiting);
    return;
  }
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
