// Two 32-bit pixels of 8 bits a channel mixed, as a scaler mixes the two pixels it stands
// between: the window's, F12's shot and the page's all blend with this one.
#pragma once

#include <cstdint>

namespace qm {

// `b` weighing `weight` 256ths against `a`, each 8-bit channel alike, in any order: two
// channels at a time, each in 16 bits of its own, so that none carries into the next.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  constexpr uint32_t kEveryOther = 0x00FF00FF;
  const uint32_t keep = 256 - weight;
  const uint32_t low =
      (((a & kEveryOther) * keep + (b & kEveryOther) * weight) >> 8) & kEveryOther;
  const uint32_t high =
      ((((a >> 8) & kEveryOther) * keep + ((b >> 8) & kEveryOther) * weight) >> 8) &
      kEveryOther;
  return low | high << 8;
}

}  // namespace qm
