// The null host's clock and keys: the whole of what a host must do besides showing the
// screen and sounding tones, which this one leaves undone.
#include "platform/null/null_host.h"

#include "platform/errors.h"
#include "platform/keyboard.h"

namespace qm {

void NullHost::Attach(const Screen& screen, Keyboard& keyboard) {
  (void)screen;
  keyboard_ = &keyboard;
}

void NullHost::WaitUntil(double t) {
  if (t > now_) now_ = t;
}

void NullHost::Poll(bool idle) {
  now_ += kPollStep;
  // A key comes only when the program waits for one, so that none is lost to a screen
  // that clears the queue before it reads it.
  if (!idle) return;
  if (next_key_ == keys_.size()) throw ProgramEnd{0};
  keyboard_->Type(keys_[next_key_++]);
}

}  // namespace qm
