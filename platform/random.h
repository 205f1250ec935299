// The random generator: a 24-bit linear congruential state, 327680 at start.
#pragma once

#include <cstdint>

namespace qm {

class Host;

class Random {
 public:
  explicit Random(Host& host) : host_(host) {}
  // Bits 8-23 of the state become bits 32-47 XOR bits 48-63 of x as a double.
  void SeedRandom(double x);
  // state = (state * 16598013 + 12820163) mod 2^24; gives state / 2^24, in [0, 1).
  float NextRandom();
  uint32_t State() const { return state_; }

 private:
  Host& host_;
  uint32_t state_ = 327680;
};

}  // namespace qm
