// Who may be told of every picture the window sends and every key it types: the pacing
// benchmark's log (bench/present_log.h). The game itself tells nobody.
#pragma once

#include <cstddef>

namespace qm {

class PresentWatcher {
 public:
  virtual ~PresentWatcher() = default;
  // A key went into the game's queue at `t` (real seconds on the host's clock).
  virtual void KeyTyped(double t) = 0;
  // A picture went to the screen at `t`, `keys_waiting` keys still in the queue: the
  // keys taken since the last picture are in this one.
  virtual void Presented(double t, size_t keys_waiting) = 0;
  // The program's work up to a wait changed no pixel: the keys it took showed nothing.
  virtual void Unchanged(size_t keys_waiting) = 0;
};

}  // namespace qm
