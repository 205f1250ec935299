// The built-in colours of the ball and the brick, read in sequence: 144 values of the
// ball (column by column), then 384 of the brick (row by row).
#pragma once

#include <cstddef>

namespace qm {

class SpriteData {
 public:
  static constexpr size_t kSize = 528;
  // The next value; the list is read strictly in sequence.
  float Read();
  void Rewind() { position_ = 0; }

 private:
  size_t position_ = 0;
};

}  // namespace qm
