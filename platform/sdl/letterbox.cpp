// The VGA's 320x200 filled a 4:3 monitor, so the picture keeps that shape at any size
// and the rest of the output stays black.
#include "platform/sdl/letterbox.h"

namespace qm {

Placement Letterbox(int width, int height) {
  Placement r;
  if (width * 3 > height * 4) {
    r.height = height;
    r.width = height * 4 / 3;
  } else {
    r.width = width;
    r.height = width * 3 / 4;
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

}  // namespace qm
