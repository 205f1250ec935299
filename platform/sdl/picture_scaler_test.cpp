// The CPU's scaling as the window shows it: a game row becomes its share of screen rows
// with at most one blended row at each edge, and only changed rows are drawn again.
#include "platform/sdl/picture_scaler.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qm {
namespace {

// Draws small made-up pictures through the scaler into a plain pixel buffer and checks both the
// pixels and the row runs that Draw reports. The palette has white at index 15 and zero everywhere
// else, so a pixel's level shows directly how much of a white game row or pixel reached it. The
// tests of partial redrawing reuse one scaler and one buffer over several Draws, because each
// result depends on what the Draw before it left behind.
constexpr uint32_t kWhite = 0x00FFFFFF;

std::array<uint32_t, 256> Colours() {
  std::array<uint32_t, 256> colours{};
  colours[15] = kWhite;
  return colours;
}

// The fill value 1 has unequal channels, so a pixel that was never drawn cannot pass for black,
// white or a grey between them.
struct Output {
  int width, height;
  std::vector<uint32_t> pixels;
  Output(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 1) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Fractions are cut off, not rounded: 255 * 128 / 256 is 127.5 and gives 0x7F. In the last case
// 255 * 192 / 256 = 191.25 gives 0xBF and 63.75 gives 0x3F, with nothing spilling into the
// channels between.
TEST(PictureScalerTest, BlendsEachChannelByWeight) {
  EXPECT_EQ(Blend(0x11223344, 0xFFFFFFFF, 0), 0x11223344u);
  EXPECT_EQ(Blend(0, 0xFFFFFFFF, 128), 0x7F7F7F7Fu);
  EXPECT_EQ(Blend(0xFF000000, 0x000000FF, 64), 0xBF00003Fu);
}

TEST(PictureScalerTest, AGameRowIsItsShareOfScreenRowsWithSoftEdges) {
  FrameImage image;
  for (int x = 0; x < kScreenWidth; ++x) image.pixels[100 * kScreenWidth + x] = 15;
  // 720 rows for 200: 3.6 each. Sharp gives every row the same weight, nearest 3 or 4.
  for (const ScalingMode mode : {ScalingMode::kSharp, ScalingMode::kNearest}) {
    PictureScaler scaler;
    scaler.Configure(mode, Raster{}, 960, 720);
    Output out(960, 720);
    scaler.Draw(image, OverlayMask{}, Colours(), out.pixels.data(), out.width, true);
    int white = 0, grey = 0;
    double weight = 0;
    for (int y = 0; y < out.height; ++y) {
      const uint32_t p = out.At(480, y);
      EXPECT_EQ(p, out.At(0, y));
      const uint32_t level = p & 0xFF;
      EXPECT_EQ(p, level * 0x010101u) << y;
      white += level == 0xFF;
      grey += level != 0 && level != 0xFF;
      weight += level / 255.0;
    }
    if (mode == ScalingMode::kSharp) {
      EXPECT_LE(grey, 2);
      EXPECT_NEAR(weight, 3.6, 0.1);
    } else {
      EXPECT_EQ(grey, 0);
      EXPECT_TRUE(white == 3 || white == 4) << white;
    }
  }
}

TEST(PictureScalerTest, TheOtherScreenIsDrawnWholeAndItsDotRowsTakeTheirShare) {
  PictureScaler scaler;
  scaler.Configure(ScalingMode::kSharp, Raster{}, 960, 720);
  Output out(960, 720);
  FrameImage game;
  scaler.Draw(game, OverlayMask{}, Colours(), out.pixels.data(), out.width, true);

  // The text screen, one dot row lit: 720 rows for 400, 1.8 each.
  FrameImage menu;
  menu.width = 360;
  menu.height = 400;
  menu.pixels.assign(360u * 400u, 0);
  for (int x = 0; x < 360; ++x) menu.pixels[static_cast<size_t>(201 * 360 + x)] = 15;
  OverlayMask marks;
  Overlay overlay;
  overlay.Draw(marks, 360, 400);
  const auto& drawn = scaler.Draw(menu, marks, Colours(), out.pixels.data(), out.width, false);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, 0);
  EXPECT_EQ(drawn[0].end, 720);
  double weight = 0;
  int grey = 0;
  for (int y = 0; y < out.height; ++y) {
    const uint32_t level = out.At(500, y) & 0xFF;
    weight += level / 255.0;
    grey += level != 0 && level != 0xFF;
  }
  EXPECT_NEAR(weight, 1.8, 0.1);
  EXPECT_LE(grey, 2);
  // And back: the game's picture, all of it again.
  const auto& again = scaler.Draw(game, OverlayMask{}, Colours(), out.pixels.data(), out.width,
                                  false);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].end - again[0].first, 720);
  EXPECT_EQ(out.At(500, 363), 0u);
}

TEST(PictureScalerTest, DrawsOnlyTheRowsThatChanged) {
  PictureScaler scaler;
  scaler.Configure(ScalingMode::kSharp, Raster{}, 1000, 750);
  Output out(1000, 750);
  FrameImage image;
  const OverlayMask none;
  const auto& all = scaler.Draw(image, none, Colours(), out.pixels.data(), out.width, false);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 0);
  EXPECT_EQ(all[0].end, 750);
  EXPECT_TRUE(scaler.Draw(image, none, Colours(), out.pixels.data(), out.width, false).empty());

  image.pixels[50 * kScreenWidth + 7] = 15;
  const auto& some = scaler.Draw(image, none, Colours(), out.pixels.data(), out.width, false);
  ASSERT_EQ(some.size(), 1u);
  // Game row 50 stands at 187.5 to 191.25 of 750: its rows and the blended edges.
  EXPECT_GE(some[0].first, 186);
  EXPECT_LE(some[0].end, 193);
  for (int y = some[0].first; y < some[0].end; ++y) EXPECT_NE(out.At(23, y), 1u) << y;
  int lit = 0;
  for (int y = 0; y < out.height; ++y) lit += out.At(23, y) != 0;
  EXPECT_GE(lit, 3);
  EXPECT_LE(lit, 5);
}

TEST(PictureScalerTest, AMarkRedrawsTheRowsItCoversInShadeAndInk) {
  PictureScaler scaler;
  scaler.Configure(ScalingMode::kNearest, Raster{}, 640, 400);  // two screen rows a game row
  Output out(640, 400);
  FrameImage image;
  image.pixels.assign(image.pixels.size(), 15);
  scaler.Draw(image, OverlayMask{}, Colours(), out.pixels.data(), out.width, true);

  Overlay overlay;
  overlay.Put("pause", "Paused");
  OverlayMask marks;
  overlay.Draw(marks, kScreenWidth, kScreenHeight);
  const auto& drawn = scaler.Draw(image, marks, Colours(), out.pixels.data(), out.width, false);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, 2 * marks.first_row);
  EXPECT_EQ(drawn[0].end, 2 * marks.end_row);
  int shade = 0, ink = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t p = out.At(2 * x, 2 * y);
      switch (marks.At(x, y)) {
        case MarkPixel::kPicture:
          ASSERT_EQ(p, kWhite) << x << "," << y;
          break;
        case MarkPixel::kShade:
          ASSERT_EQ(p, 0x003F3F3Fu) << x << "," << y;
          ++shade;
          break;
        case MarkPixel::kInk:
          ASSERT_EQ(p & 0x00FFFFFF, kWhite) << x << "," << y;
          ++ink;
          break;
      }
    }
  }
  EXPECT_GT(shade, 0);
  EXPECT_GT(ink, 0);

  // Taking the mark down gives the rows back to the picture.
  const auto& back = scaler.Draw(image, OverlayMask{}, Colours(), out.pixels.data(), out.width,
                                 false);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].first, 2 * marks.first_row);
  EXPECT_EQ(out.At(320, 200), kWhite);
}

// The scaler keeps what it drew by the rows that changed: however a run of pictures and
// marks goes, picture after picture drawn in part is what a new scaler draws whole, and
// the same picture again draws nothing.
TEST(PictureScalerTest, APictureDrawnInPartIsThePictureDrawnWhole) {
  struct Case {
    ScalingMode mode;
    int width, height;
  };
  const Case cases[] = {{ScalingMode::kSharp, 960, 720},   // a whole multiple across
                        {ScalingMode::kSharp, 1000, 750},  // blended across
                        {ScalingMode::kNearest, 700, 500},
                        {ScalingMode::kInteger, 960, 600}};
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i) * 0x010305u;
  for (const Case& c : cases) {
    PictureScaler kept;
    kept.Configure(c.mode, Raster{}, c.width, c.height);
    Output out(c.width, c.height);
    FrameImage image;
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    const char* notices[] = {"", "Paused", "Volume 40%", "Link to the run copied"};
    for (int step = 0; step < 60; ++step) {
      // A few pixels anywhere, now and then a run of rows; a mark put up or taken down.
      for (uint32_t n = next(6); n > 0; --n) {
        image.pixels[next(static_cast<uint32_t>(image.pixels.size()))] =
            static_cast<uint8_t>(next(256));
      }
      if (next(5) == 0) {
        const uint32_t row = next(kScreenHeight - 8);
        std::fill_n(&image.pixels[row * kScreenWidth], 8 * kScreenWidth,
                    static_cast<uint8_t>(next(256)));
      }
      Overlay overlay;
      const char* notice = notices[(step / 7) % std::size(notices)];
      if (*notice != '\0') overlay.Put("notice", notice);
      OverlayMask marks;
      overlay.Draw(marks, kScreenWidth, kScreenHeight);
      kept.Draw(image, marks, colours, out.pixels.data(), out.width, false);

      PictureScaler fresh;
      fresh.Configure(c.mode, Raster{}, c.width, c.height);
      Output whole(c.width, c.height);
      fresh.Draw(image, marks, colours, whole.pixels.data(), whole.width, true);
      ASSERT_TRUE(out.pixels == whole.pixels)
          << NameOf(c.mode) << " " << c.width << "x" << c.height << ", step " << step;
      // And what it keeps is that picture: the same again draws nothing.
      ASSERT_TRUE(kept.Draw(image, marks, colours, out.pixels.data(), out.width, false).empty())
          << NameOf(c.mode) << " " << c.width << "x" << c.height << ", step " << step;
    }
  }
}

// The scaler keeps only the game rows the last screen row needed: a row that changes
// again in the next picture, or its neighbour, is drawn from the new picture, never from
// what was kept of the last one.
TEST(PictureScalerTest, ARowThatChangesAgainIsDrawnInItsNewColours) {
  const ScalingMode modes[] = {ScalingMode::kSharp, ScalingMode::kNearest,
                               ScalingMode::kInteger};
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i) * 0x010305u;
  for (ScalingMode mode : modes) {
    for (int row : {0, 99, kScreenHeight - 1}) {
      PictureScaler kept;
      kept.Configure(mode, Raster{}, 1000, 750);
      Output out(1000, 750);
      FrameImage image;
      kept.Draw(image, OverlayMask{}, colours, out.pixels.data(), out.width, true);
      for (uint8_t colour : {uint8_t{40}, uint8_t{41}, uint8_t{0}}) {
        std::fill_n(&image.pixels[static_cast<size_t>(row) * kScreenWidth], kScreenWidth,
                    colour);
        kept.Draw(image, OverlayMask{}, colours, out.pixels.data(), out.width, false);
        PictureScaler fresh;
        fresh.Configure(mode, Raster{}, 1000, 750);
        Output whole(1000, 750);
        fresh.Draw(image, OverlayMask{}, colours, whole.pixels.data(), whole.width, true);
        ASSERT_TRUE(out.pixels == whole.pixels)
            << NameOf(mode) << ", row " << row << " in colour " << int{colour};
      }
    }
  }
}

}  // namespace
}  // namespace qm
