// The picture's place in outputs wider, taller and of the same shape as 4:3.
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(LetterboxTest, KeepsFourToThreeInTheMiddle) {
  struct Case {
    int width, height;
    Placement expected;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {1366, 768, {171, 0, 1024, 768}},    // an odd margin falls to the right
      {3, 2, {0, 0, 2, 2}},                // too small for whole pixels of 4:3
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Placement p = Letterbox(c.width, c.height);
    EXPECT_EQ(p.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(p.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(p.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(p.height, c.expected.height) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace qm
