// The moving picture read back with giflib's decoder: what each frame shows, its
// rectangle, its delay, its colour table and its disposal; pictures that stand longer
// than one delay holds; and a file that refuses its bytes.
#include "platform/headless/gif_movie.h"

#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gif_reader.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Gives GifMovie hand-made pictures at hundredths of a second, ends and closes it, then reads the
// file back through Decode and compares its frames with what was given. Blank and Fill build
// graphics pictures, and copies with small changes decide which frames should come out. Where a
// file is read back, the stream sits in a block of its own, so it is closed before the file is
// opened again. MovieRgb turns the picture given into the colours a frame should show, so colours
// that look the same compare equal whatever their numbers. The last test looks only at how Close
// reports failure.
FrameImage Blank() {
  FrameImage image;
  image.palette = DefaultPalette();
  return image;
}

// Both corners are included: 10, 20 to 12, 25 paints 3 columns by 6 rows. Nothing is clipped, so
// the box must lie on the graphics screen.
void Fill(FrameImage& image, int left, int top, int right, int bottom, uint8_t colour) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      image.pixels[static_cast<size_t>(y * kScreenWidth + x)] = colour;
    }
  }
}

struct Seen {
  GifFrame frame;
  RgbPicture picture;
};

// A failed read is recorded without stopping the test, and the frames seen before the failure are
// returned. Callers therefore assert the count before they index.
std::vector<Seen> Decode(const std::string& path) {
  std::vector<Seen> seen;
  std::string error;
  auto frames = ReadGifFrames(
      path, [&](const GifFrame& frame, const RgbPicture& picture) {
        seen.push_back({frame, picture});
      },
      &error);
  EXPECT_TRUE(frames.has_value()) << error;
  return seen;
}

TEST(GifMovie, EachChangeIsAFrameOfItsRectangleShownForItsDelay) {
  // Hundredth by hundredth, what the movie is given; the frames it should make.
  FrameImage a = Blank();
  FrameImage b = a;
  Fill(b, 10, 20, 12, 25, 4);
  FrameImage c = b;  // other indices of the same colours look the same
  c.palette[200] = c.palette[4];
  Fill(c, 10, 20, 12, 25, 200);
  FrameImage d = b;  // only the DAC changes: every pixel of colour 4 turns
  d.palette[4] = Rgb6{63, 63, 0};
  FrameImage e = d;
  Fill(e, 300, 0, 319, 199, 1);
  FrameImage e_first = e;  // replaced within its hundredth
  Fill(e_first, 0, 0, 319, 199, 2);
  FrameImage f = e;  // black under another number, and one pixel that shows
  for (int y = 0; y <= 100; ++y) {
    for (int x = 0; x <= 100; ++x) {
      // Only colour 0 is renumbered, so the box of colour 4 in this corner stays as it was.
      if (f.pixels[y * kScreenWidth + x] == 0) f.pixels[y * kScreenWidth + x] = 255;
    }
  }
  // f looks like e only if colours 0 and 255 are the same black; otherwise a frame would be due at
  // 44.
  ASSERT_EQ(f.palette[255], f.palette[0]);
  FrameImage g = f;
  g.pixels[150 * kScreenWidth + 200] = 15;
  struct Given {
    int64_t at;
    const FrameImage* image;
  };
  // b stands from 7 to 30, 23 hundredths, since c at 9 is replaced at once and looks like b
  // anyway. d at 31 and e at 41 repeat what stands. f at 44 shows nothing new, so e stands from 40
  // to 45.
  const std::vector<Given> given = {{0, &a}, {7, &b}, {9, &c}, {9, &b},    {30, &d},
                                    {31, &d}, {40, &e_first}, {40, &e}, {41, &e},
                                    {44, &f}, {45, &g}};
  struct Expected {
    int left, top, width, height, delay;
    bool local_colours;
    const FrameImage* shows;
  };
  // In the movie's picture each graphics pixel is 3x4, 60 columns in from the left.
  const std::vector<Expected> expected = {
      {0, 0, 1080, 800, 7, false, &a},
      {60 + 3 * 10, 4 * 20, 3 * 3, 4 * 6, 23, false, &b},
      {60 + 3 * 10, 4 * 20, 3 * 3, 4 * 6, 10, true, &d},
      {60 + 3 * 300, 0, 3 * 20, 800, 5, true, &e},
      {60 + 3 * 200, 4 * 150, 3, 4, 0, true, &g},
  };

  TempDir dir;
  const std::string path = dir.File("run.gif");
  {
    std::ofstream out(path, std::ios::binary);
    GifMovie movie(out);
    for (const Given& g : given) movie.Picture(g.at, *g.image);
    movie.End(50);
    std::string error;
    EXPECT_TRUE(movie.Close(&error)) << error;
  }
  const std::vector<Seen> seen = Decode(path);
  // Stops here on a wrong count, since the loop uses one index for both lists.
  ASSERT_EQ(seen.size(), expected.size());
  int64_t start = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const GifFrame& f = seen[i].frame;
    const Expected& x = expected[i];
    EXPECT_EQ(f.left, x.left) << "frame " << i;
    EXPECT_EQ(f.top, x.top) << "frame " << i;
    EXPECT_EQ(f.width, x.width) << "frame " << i;
    EXPECT_EQ(f.height, x.height) << "frame " << i;
    // The last frame lasts until End: it starts at 7 + 23 + 10 + 5 = 45 and stands for 5. The 0 in
    // its row of the table is not compared.
    EXPECT_EQ(f.delay, i + 1 < seen.size() ? x.delay : 50 - start) << "frame " << i;
    EXPECT_EQ(f.local_colours, x.local_colours) << "frame " << i;
    // A later frame draws only the rectangle that changed, so the picture before it has to be left
    // standing.
    EXPECT_EQ(f.disposal, DISPOSE_DO_NOT) << "frame " << i;
    EXPECT_EQ(f.start, start);
    EXPECT_TRUE(seen[i].picture == MovieRgb(*x.shows)) << "frame " << i;
    start += f.delay;
  }
}

TEST(GifMovie, BothScreensShowInOnePictureSizeAndASwitchRedrawsWhatDiffers) {
  Screen screen;
  screen.SetTextColour(14);
  screen.PrintText("Hello");
  FrameImage menu;
  RenderFrame(screen, menu);
  FrameImage menu_later = menu;
  menu_later.pixels[static_cast<size_t>(399 * 360 + 359)] = 9;  // the bottom right dot
  // Both menu pictures are rendered already, so the switch does not touch them.
  screen.SetScreenMode(ScreenMode::Graphics);
  screen.FillBox(100, 50, 120, 60, 4);
  FrameImage game;
  RenderFrame(screen, game);

  TempDir dir;
  const std::string path = dir.File("run.gif");
  {
    std::ofstream out(path, std::ios::binary);
    GifMovie movie(out);
    movie.Picture(0, menu);
    movie.Picture(3, menu_later);
    movie.Picture(5, game);
    movie.Picture(8, menu);
    movie.End(10);
    std::string error;
    ASSERT_TRUE(movie.Close(&error)) << error;
  }
  const std::vector<Seen> seen = Decode(path);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].picture == MovieRgb(menu));
  EXPECT_TRUE(seen[1].picture == MovieRgb(menu_later));
  // A text dot is 3 wide and 2 high in the movie: 359 * 3 = 1077 and 399 * 2 = 798.
  EXPECT_EQ(seen[1].frame.left, 1077);
  EXPECT_EQ(seen[1].frame.top, 798);
  EXPECT_EQ(seen[1].frame.width * seen[1].frame.height, 3 * 2) << "one dot, 3x2";
  EXPECT_TRUE(seen[2].picture == MovieRgb(game));
  EXPECT_TRUE(seen[3].picture == MovieRgb(menu));
  // From the menu to the game only what shows differently is drawn: the letters, the box
  // and the dot, not the black around them.
  const GifFrame& to_game = seen[2].frame;
  EXPECT_EQ(to_game.top, 2 * 3) << "the capital's top, on row 3 of the first cell";
  EXPECT_EQ(to_game.left, 0) << "the letters from column 0";
  // The game follows menu_later, so its dot must be wiped too, and that carries the rectangle to
  // the right and bottom edges.
  EXPECT_EQ(to_game.left + to_game.width, 1080) << "to the dot";
  EXPECT_EQ(to_game.top + to_game.height, 800);
}

TEST(GifMovie, APictureThatStandsLongerThanADelayHoldsGoesOnInOnePixelFrames) {
  FrameImage a = Blank();
  FrameImage b = a;
  Fill(b, 0, 0, 5, 5, 9);
  FrameImage c = b;
  c.palette[0] = Rgb6{10, 20, 30};  // a local colour table carries on too
  struct Case {
    int64_t stands;
    std::vector<int> delays;
  };
  // A GIF delay has 16 bits, so 65535 just fits in one frame, 65536 leaves 1 over, and 3 * 65535 +
  // 2 needs three full frames and one of 2.
  for (const Case& test : std::vector<Case>{{65535, {65535}},
                                            {65536, {65535, 1}},
                                            {3 * 65535 + 2, {65535, 65535, 65535, 2}}}) {
    TempDir dir;
    const std::string path = dir.File("run.gif");
    {
      std::ofstream out(path, std::ios::binary);
      GifMovie movie(out);
      movie.Picture(0, a);
      // c stands from 1 to 1 + stands, which is exactly the time under test; a before it and b
      // after it stand for one hundredth each.
      movie.Picture(1, c);
      movie.Picture(1 + test.stands, b);
      movie.End(2 + test.stands);
      std::string error;
      ASSERT_TRUE(movie.Close(&error)) << error;
    }
    const std::vector<Seen> seen = Decode(path);
    // The two frames besides the parts are those of a and b.
    ASSERT_EQ(seen.size(), test.delays.size() + 2) << test.stands;
    for (size_t i = 0; i < test.delays.size(); ++i) {
      const Seen& part = seen[1 + i];
      EXPECT_EQ(part.frame.delay, test.delays[i]) << test.stands << " part " << i;
      EXPECT_TRUE(part.picture == MovieRgb(c)) << test.stands << " part " << i;
      EXPECT_TRUE(part.frame.local_colours);
      if (i > 0) {
        // Nothing changes in the picture while it stands, so a later part is there for its delay
        // and needs just one pixel.
        EXPECT_EQ(part.frame.width * part.frame.height, 1);
      }
    }
    EXPECT_EQ(seen.back().frame.start, 1 + test.stands);
    EXPECT_TRUE(seen.back().picture == MovieRgb(b));
  }
}

TEST(GifMovie, AFileThatRefusesItsBytesIsNotWritten) {
  // On Linux this device opens like a file, but writing to it fails as if the disk were full.
  std::ofstream out("/dev/full", std::ios::binary);
  ASSERT_TRUE(out.is_open());
  GifMovie movie(out);
  FrameImage a = Blank();
  for (int64_t k = 0; k < 50; ++k) {
    // The strip on the top row grows by a pixel and changes colour number each time, so the movie
    // keeps getting new pictures.
    Fill(a, 0, 0, static_cast<int>(k), 0, static_cast<uint8_t>(k));
    movie.Picture(k, a);
  }
  movie.End(60);
  // Starts with text in it, so the check below shows that Close empties the string even when it
  // returns false.
  std::string error = "something";
  EXPECT_FALSE(movie.Close(&error));
  EXPECT_EQ(error, "") << "a refused write is the file's fault, not giflib's";
}

}  // namespace
}  // namespace qm
