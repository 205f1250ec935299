// The page's picture: a whole multiple is every game pixel as a block with nothing
// blended, any other size gives every game pixel its share with its edges blended over
// one canvas pixel at most, and only the rows showing a changed game row are drawn again.
#include "platform/web/sharp_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qm {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A frame of `width` x `height`, every pixel from `pixel(x, y)`.
template <typename Pixel>
void Give(SharpPicture& picture, int width, int height, Pixel pixel) {
  uint32_t* frame = picture.Frame(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame[y * width + x] = pixel(x, y);
  }
}

// The runs of rows a Draw drew, as first and end.
using Runs = std::vector<std::pair<int, int>>;
Runs RunsOf(const std::vector<SharpPicture::Rows>& drawn) {
  Runs runs;
  for (const SharpPicture::Rows& rows : drawn) runs.emplace_back(rows.first, rows.end);
  return runs;
}

uint32_t At(const SharpPicture& picture, int x, int y) {
  return picture.Output()[y * picture.Width() + x];
}

// The white in one channel of the canvas pixels, along a row or a column, whose middles
// lie from `from` to before `to` (in canvas pixels), and how many of them are blended.
struct Along {
  double white = 0;
  int blended = 0;
};
Along WhiteAlong(const SharpPicture& picture, bool rows, int at, double from, double to) {
  Along along;
  const int length = rows ? picture.Height() : picture.Width();
  for (int j = 0; j < length; ++j) {
    if (j + 0.5 < from || j + 0.5 >= to) continue;
    const uint32_t level = (rows ? At(picture, at, j) : At(picture, j, at)) >> 8 & 0xFF;
    along.white += level / 255.0;
    along.blended += level != 0 && level != 0xFF;
  }
  return along;
}

TEST(SharpPictureTest, BlendsEachChannelByItsWeight) {
  struct Case {
    uint32_t a, b, weight, blend;
  } const cases[] = {
      {0xFF000000u, 0xFFFFFFFFu, 0, 0xFF000000u},
      {0xFF000000u, 0xFFFFFFFFu, 128, 0xFF7F7F7Fu},
      {0xFF102030u, 0xFF302010u, 128, 0xFF202020u},
      {0xFFFF0000u, 0xFF0000FFu, 64, 0xFFBF003Fu},
      // The alpha byte is opaque whatever the two had; red and blue never carry into green.
      {0x00FF00FFu, 0x00FF00FFu, 200, 0xFFFF00FFu},
      {0xFF00FF00u, 0xFF00FF00u, 255, 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendPixels(c.a, c.b, c.weight), c.blend) << std::hex << c.a << " " << c.b << " "
                                                          << std::dec << c.weight;
  }
}

TEST(SharpPictureTest, AWholeMultipleIsBlocksOfEachPixelWithNothingBlended) {
  SharpPicture picture;
  picture.Resize(960, 600);
  Give(picture, 320, 200, [](int x, int y) { return 0xFF000000u | uint32_t(x * 7 + y * 13) << 4; });
  EXPECT_EQ(RunsOf(picture.Draw(false)), (Runs{{0, 600}}));
  int differing = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      differing += At(picture, x, y) != (0xFF000000u | uint32_t(x / 3 * 7 + y / 3 * 13) << 4);
    }
  }
  EXPECT_EQ(differing, 0);
}

// Stripes of one game pixel across a size that is no multiple: each white pixel has its
// exact share of canvas pixels, and at most one blended canvas pixel at each edge.
TEST(SharpPictureTest, EveryGamePixelHasItsShareAndBlendsOnlyAtItsEdges) {
  struct Case {
    int width, height;
  } const cases[] = {{1152, 864}, {1000, 750}, {700, 525}, {333, 250}};
  for (const Case& c : cases) {
    for (const bool rows : {false, true}) {
      SharpPicture picture;
      picture.Resize(c.width, c.height);
      Give(picture, 320, 200, [rows](int x, int y) { return (rows ? y : x) % 2 ? kBlack : kWhite; });
      picture.Draw(false);
      const int count = rows ? 200 : 320;
      const int length = rows ? c.height : c.width;
      const double share = double(length) / count;
      const int middle = (rows ? c.width : c.height) / 2;
      for (int g = 0; g < count; g += 2) {
        // The white pixel and half of each black one beside it, where its edges blend; the
        // blends in 256ths, rounded down, keep it within 3 % of a canvas pixel.
        const Along along = WhiteAlong(picture, rows, middle, (g - 0.5) * share, (g + 1.5) * share);
        EXPECT_NEAR(along.white, share, 0.03)
            << c.width << "x" << c.height << (rows ? " row " : " column ") << g;
        EXPECT_LE(along.blended, 2) << c.width << "x" << c.height << " " << g;
      }
    }
  }
}

TEST(SharpPictureTest, OnlyTheRowsShowingAChangedGameRowAreDrawnAgain) {
  SharpPicture picture;
  picture.Resize(1000, 750);  // 3.75 canvas rows a game row
  Give(picture, 320, 200, [](int, int) { return kBlack; });
  picture.Draw(false);
  // Game row 50 stands at 187.5 to 191.25 of 750: its rows and the blended edges.
  picture.Frame(320, 200)[50 * 320 + 10] = kWhite;
  EXPECT_EQ(RunsOf(picture.Draw(false)), (Runs{{187, 192}}));
  // An unchanged frame draws nothing; a whole one all of it.
  EXPECT_EQ(RunsOf(picture.Draw(false)), Runs{});
  EXPECT_EQ(RunsOf(picture.Draw(true)), (Runs{{0, 750}}));
  // Two changes far apart are two runs.
  picture.Frame(320, 200)[0] = kWhite;
  picture.Frame(320, 200)[199 * 320] = kWhite;
  EXPECT_EQ(RunsOf(picture.Draw(false)), (Runs{{0, 4}, {746, 750}}));
  EXPECT_EQ(At(picture, 0, 0), kWhite);
  EXPECT_EQ(At(picture, 0, 749), kWhite);
}

TEST(SharpPictureTest, ANewSizeOrTheOtherScreenModeIsDrawnWhole) {
  SharpPicture picture;
  picture.Resize(960, 600);
  Give(picture, 320, 200, [](int, int) { return kBlack; });
  picture.Draw(false);
  // The text mode's raster, at the same canvas size: 400 rows in 600, 360 columns in 960.
  Give(picture, 360, 400, [](int x, int) { return x < 180 ? kWhite : kBlack; });
  EXPECT_EQ(RunsOf(picture.Draw(false)), (Runs{{0, 600}}));
  EXPECT_EQ(At(picture, 479, 300), kWhite);
  EXPECT_EQ(At(picture, 481, 300), kBlack);
  // The canvas resized: the same frame drawn whole at the new size.
  picture.Resize(720, 800);
  EXPECT_EQ(RunsOf(picture.Draw(false)), (Runs{{0, 800}}));
  EXPECT_EQ(At(picture, 359, 799), kWhite);
  EXPECT_EQ(At(picture, 360, 0), kBlack);
}

TEST(SharpPictureTest, NothingIsDrawnWithoutAFrameOrACanvas) {
  SharpPicture picture;
  picture.Resize(640, 400);
  EXPECT_EQ(RunsOf(picture.Draw(true)), Runs{});
  SharpPicture unsized;
  Give(unsized, 320, 200, [](int, int) { return kWhite; });
  EXPECT_EQ(RunsOf(unsized.Draw(false)), Runs{});
  // Once it has a size, what it held is drawn whole.
  unsized.Resize(320, 200);
  EXPECT_EQ(RunsOf(unsized.Draw(false)), (Runs{{0, 200}}));
  EXPECT_EQ(At(unsized, 319, 199), kWhite);
}

}  // namespace
}  // namespace qm
