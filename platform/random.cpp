// The random generator, bit for bit as the game's runtime had it, so that a seed from
// the clock gives the same brick columns and menu colours on every machine.
#include "platform/random.h"

#include <cstring>

#include "platform/host.h"

namespace qm {

void Random::SeedRandom(double x) {
  // The double's own bits; copied rather than std::bit_cast, which the browser build's
  // C++ library lacks.
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const uint32_t mixed = static_cast<uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
  state_ = (mixed << 8) | (state_ & 0xFF);
  host_.RandomSeeded(x);
}

float Random::NextRandom() {
  state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFF;
  return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace qm
