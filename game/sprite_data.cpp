// The colours the ball and the brick are plotted from at the start of every game,
// read one value at a time in the order the set-up plots them.

#include "game/sprite_data.h"

#include <array>
#include <cstdint>

#include "platform/errors.h"

namespace qm {

namespace {

constexpr std::array<uint8_t, SpriteData::kSize> kSpriteColours{{
    // The ball, 12 x 12, one line per column from the left.
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  4,  4,  4,  4,  0,  0,  0,  0,
     0,  0,  0,  4, 12, 12, 12, 12,  4,  0,  0,  0,
     0,  0,  4, 12, 12, 12, 12, 12, 12,  4,  0,  0,
     0,  4, 12, 12, 12, 12, 12, 12, 12, 12,  4,  0,
     0,  4, 12, 12, 12, 12, 12, 12, 12, 12,  4,  0,
     0,  4, 12, 12, 12, 12, 12, 12, 12, 12,  4,  0,
     0,  4, 12, 12, 12, 12, 12, 12, 12, 12,  4,  0,
     0,  0,  4, 12, 12, 12, 12, 12, 12,  4,  0,  0,
     0,  0,  0,  4, 12, 12, 12, 12,  4,  0,  0,  0,
     0,  0,  0,  0,  4,  4,  4,  4,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    // The brick, 32 x 12, one line per row from the top.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
}};

}  // namespace

float SpriteData::Read() {
  // Only a set-up that was not rewound reads on; it gets the error DOS gave for it
  // rather than whatever lies behind the list.
  if (position_ >= kSpriteColours.size()) {
    Fail("Out of DATA", "SpriteData");
  }
  return kSpriteColours[position_++];
}

}  // namespace qm
