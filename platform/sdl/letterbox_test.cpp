// The picture's place in outputs wider, taller and of the same shape as 4:3, and the
// game pixels behind every screen pixel in each way of scaling.
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"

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

namespace qm {
namespace {

// How many screen pixels each game pixel covers along one axis, blends counted by weight.
std::vector<double> Coverage(const std::vector<Tap>& taps, int game_length) {
  std::vector<double> cover(static_cast<size_t>(game_length));
  for (const Tap& tap : taps) {
    cover[static_cast<size_t>(tap.first)] += (256 - tap.weight) / 256.0;
    cover[static_cast<size_t>(tap.second)] += tap.weight / 256.0;
  }
  return cover;
}

// Each screen pixel is one game pixel or a blend of two neighbours, in order.
void ExpectNeighbourBlendsInOrder(const std::vector<Tap>& taps, const char* what) {
  int last = 0;
  for (size_t j = 0; j < taps.size(); ++j) {
    const Tap& t = taps[j];
    EXPECT_TRUE(t.second == t.first || t.second == t.first + 1) << what << " at " << j;
    EXPECT_TRUE(t.weight >= 0 && t.weight < 256) << what << " at " << j;
    EXPECT_GE(t.first, last) << what << " at " << j;
    last = t.weight > 0 ? t.second : t.first;
  }
}

TEST(ScalingTest, EveryGamePixelRowIsTheSameHeight) {
  for (const Raster raster : {Raster{320, 200}, Raster{360, 400}}) {
    for (const auto& [width, height] : {std::pair{960, 720}, {1280, 960}, {1000, 750}}) {
      for (const ScalingMode mode : {ScalingMode::kSharp, ScalingMode::kInteger}) {
        const Placement p = PicturePlacement(mode, raster, width, height);
        SCOPED_TRACE(std::to_string(raster.width) + "x" + std::to_string(raster.height) + " in " +
                     std::to_string(width) + "x" + std::to_string(height) + " " + NameOf(mode));
        for (const auto& [game, screen] : {std::pair{raster.height, p.height},
                                          {raster.width, p.width}}) {
          const std::vector<Tap> taps = ScaleTaps(mode, game, screen);
          ExpectNeighbourBlendsInOrder(taps, NameOf(mode));
          const std::vector<double> cover = Coverage(taps, game);
          const auto [low, high] = std::minmax_element(cover.begin(), cover.end());
          if (mode == ScalingMode::kInteger) {
            EXPECT_EQ(*low, *high);
            EXPECT_EQ(*low, std::floor(*low));
            for (const Tap& t : taps) EXPECT_EQ(t.weight, 0);
          } else {
            // Each row is its share of the picture to within a quarter of a screen row:
            // at 960x720, 3.6 screen rows a game row, 1.8 a text dot row.
            EXPECT_LE(*high - *low, 0.25);
            EXPECT_NEAR(*low, static_cast<double>(screen) / game, 0.2);
            EXPECT_NEAR(*high, static_cast<double>(screen) / game, 0.2);
          }
        }
      }
    }
  }
}

TEST(ScalingTest, NearestGivesRowsOfThreeAndFourAt720) {
  const std::vector<double> cover =
      Coverage(ScaleTaps(ScalingMode::kNearest, kScreenHeight, 720), kScreenHeight);
  const auto [low, high] = std::minmax_element(cover.begin(), cover.end());
  EXPECT_EQ(*low, 3);
  EXPECT_EQ(*high, 4);
}

TEST(ScalingTest, SharpIsPlainCopiesAtWholeMultiples) {
  // 960 is three times 320 and 600 three times 200: nothing to blend.
  for (const auto& [game, screen] : {std::pair{kScreenWidth, 960}, {kScreenHeight, 600}}) {
    const std::vector<Tap> taps = ScaleTaps(ScalingMode::kSharp, game, screen);
    for (size_t j = 0; j < taps.size(); ++j) {
      EXPECT_EQ(taps[j].first, static_cast<int>(j) / 3);
      EXPECT_EQ(taps[j].weight, 0);
    }
  }
  EXPECT_EQ(SharpMultiple(kScreenHeight, 720), 4);
  EXPECT_EQ(SharpMultiple(kScreenHeight, 800), 4);
  EXPECT_EQ(SharpMultiple(kScreenHeight, 100), 1);
}

TEST(ScalingTest, IntegerKeepsTheShapeNearestFourToThree) {
  struct Case {
    Raster raster;
    int width, height;
    Placement expected;
  };
  const Raster graphics{320, 200}, text{360, 400};
  const Case cases[] = {
      {graphics, 960, 720, {0, 60, 960, 600}},        // 3 by 3: the nearest to 5:6 that fits
      {graphics, 1280, 960, {160, 80, 960, 800}},     // 3 by 4
      {graphics, 1000, 750, {20, 75, 960, 600}},
      {graphics, 1600, 1200, {0, 0, 1600, 1200}},     // 5 by 6: exactly 4:3
      {graphics, 1920, 1080, {320, 40, 1280, 1000}},  // 4 by 5
      {graphics, 640, 1200, {0, 300, 640, 600}},      // too narrow for 5 by 6: the nearest fit
      {graphics, 320, 240, {0, 20, 320, 200}},
      {graphics, 200, 100, {-60, -50, 320, 200}},     // smaller than one whole pixel
      // A text dot is 40 wide to 27 tall on the monitor.
      {text, 960, 720, {120, 160, 720, 400}},     // 2 by 1: 1.35 to 1
      {text, 1280, 960, {100, 80, 1080, 800}},    // 3 by 2
      {text, 1920, 1080, {420, 140, 1080, 800}},
      {text, 1600, 1200, {80, 0, 1440, 1200}},    // 4 by 3, the tallest that fits
      {text, 320, 240, {-20, -80, 360, 400}},     // smaller than one whole dot
  };
  for (const Case& c : cases) {
    const Placement p = PicturePlacement(ScalingMode::kInteger, c.raster, c.width, c.height);
    SCOPED_TRACE(std::to_string(c.raster.width) + " in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
  // The other modes fill the letterbox, whichever the raster.
  for (const Raster raster : {graphics, text}) {
    const Placement sharp = PicturePlacement(ScalingMode::kSharp, raster, 1000, 700);
    EXPECT_EQ(sharp.width, 933);
    EXPECT_EQ(sharp.height, 700);
  }
}

TEST(ScalingTest, TheFirstWindowIsTheLargestWholeMultipleThatFits) {
  struct Case {
    int width, height, scale;
  };
  const Case cases[] = {
      {1366, 768 - 48 - 30, 2},  // a laptop with a panel and a title bar: 640x480
      {1366, 768 - 48, 3},       // 960x720 just fits
      {1920, 1080 - 40, 4},
      {3840, 2160, 9},
      {800, 600, 2},
      {300, 200, 1},        // never less than one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstWindowScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(ScalingTest, ModesGoByTheirNames) {
  for (const ScalingMode mode :
       {ScalingMode::kSharp, ScalingMode::kNearest, ScalingMode::kInteger}) {
    EXPECT_EQ(ScalingModeNamed(NameOf(mode)), mode);
  }
  EXPECT_EQ(ScalingModeNamed("Sharp"), std::nullopt);
  EXPECT_EQ(ScalingModeNamed(""), std::nullopt);
}

}  // namespace
}  // namespace qm
