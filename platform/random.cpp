// The random generator, bit for bit as the game's runtime had it, so that a seed from
// the clock gives the same brick columns and menu colours on every machine.
#include "platform/random.h"

#include <bit>

#include "platform/host.h"

namespace qm {

void Random::SeedRandom(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint32_t mixed = static_cast<uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
  state_ = (mixed << 8) | (state_ & 0xFF);
  host_.RandomSeeded(x);
}

float Random::NextRandom() {
  state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFF;
  return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace qm
