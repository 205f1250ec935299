// Where the 4:3 picture stands in an output of any size: the arithmetic of the window,
// kept apart from SDL so that it is tested without a display.
#pragma once

namespace qm {

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 rectangle in the middle of an output of `width` x `height` pixels.
Placement Letterbox(int width, int height);

}  // namespace qm
