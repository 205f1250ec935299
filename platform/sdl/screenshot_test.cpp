// F12's files as the player finds them: the picture 4:3 as the window shows it, every
// game pixel 5 by 6 or every text dot row three screen rows, the screen's own 320x200 or
// 360x400 beside it, and never one shot over another.
#include "platform/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// The colour of one pixel as 0xRRGGBB, looked up in the image's palette and widened to 8 bits a
// channel, so that an indexed frame can be compared with the RGB picture.
uint32_t Rgb(const FrameImage& image, int x, int y) {
  const Rgb6 c = image.palette[image.At(x, y)];
  return static_cast<uint32_t>(To8Bit(c.r)) << 16 | static_cast<uint32_t>(To8Bit(c.g)) << 8 |
         To8Bit(c.b);
}

TEST(ScreenshotTest, ThePictureAsSeenAndTheScreensOwnPixels) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics);
  // A diagonal that starts again at the top after row 199 and at colour 0 after colour 255, so the
  // pixels vary in column, row and colour together.
  for (int i = 0; i < kScreenWidth; ++i) {
    screen.SetPixel(static_cast<float>(i), static_cast<float>(i % kScreenHeight),
                    static_cast<float>(i % 256));
  }
  // The diagonal ends at row 119 in the last column, so the bottom right corner needs a pixel of
  // its own to show that the picture reaches it.
  screen.SetPixel(319, 199, 15);
  TempDir dir;
  std::string error;
  const std::optional<ScreenshotFiles> files =
      SaveScreenshot(screen, true, dir.Path(), std::time(nullptr), &error);
  ASSERT_TRUE(files) << error;
  const std::string picture = std::filesystem::path(files->picture).filename().string();
  EXPECT_TRUE(picture.starts_with("quillenmarsh-")) << picture;
  EXPECT_TRUE(picture.ends_with("-4x3.png")) << picture;
  // "-320x200.png" is 12 letters and "-4x3.png" is 8: without them both paths must be the same,
  // folder and time included.
  EXPECT_EQ(files->exact.substr(0, files->exact.size() - 12),
            files->picture.substr(0, files->picture.size() - 8));
  EXPECT_TRUE(files->exact.ends_with("-320x200.png")) << files->exact;
  const std::optional<FrameImage> exact = ReadIndexedPng(files->exact, &error);
  ASSERT_TRUE(exact) << error;
  FrameImage expected;
  // Rendered with the same blink phase as the shot, or blinking parts could differ.
  RenderFrame(screen, expected, true);
  EXPECT_EQ(exact->pixels, expected.pixels);
  const std::optional<RgbImage> seen = ReadRgbPng(files->picture, &error);
  ASSERT_TRUE(seen) << error;
  ASSERT_EQ(seen->width, 1600);
  ASSERT_EQ(seen->height, 1200);
  // Every game pixel 5 by 6, no blend anywhere.
  int wrong = 0;
  // Dividing maps a screen pixel back to its source: (1599, 1199) comes from (319, 199). Misses
  // are counted so that a bad picture fails once and not at nearly two million pixels.
  for (int y = 0; y < seen->height; ++y) {
    for (int x = 0; x < seen->width; ++x) wrong += seen->At(x, y) != Rgb(expected, x / 5, y / 6);
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ScreenshotTest, TheTextScreenIsItsOwn360x400AndAs4To3ThreeRowsADotRow) {
  Screen screen;
  screen.SetTextColour(14);
  screen.SetTextBackground(1);
  screen.PrintText("Hello");
  screen.MoveCursor(25, 40);
  screen.WriteText("#");
  TempDir dir;
  std::string error;
  const auto files = SaveScreenshot(screen, true, dir.Path(), std::time(nullptr), &error);
  ASSERT_TRUE(files) << error;
  EXPECT_TRUE(files->exact.ends_with("-360x400.png")) << files->exact;
  const std::optional<FrameImage> exact = ReadIndexedPng(files->exact, &error);
  ASSERT_TRUE(exact) << error;
  FrameImage expected;
  RenderFrame(screen, expected, true);
  ASSERT_EQ(exact->width, 360);
  EXPECT_EQ(exact->pixels, expected.pixels);
  // Equal pixels only mean equal colour numbers; the palette must match too for the colours to be
  // the same.
  EXPECT_EQ(exact->palette, expected.palette);

  const std::optional<RgbImage> seen = ReadRgbPng(files->picture, &error);
  ASSERT_TRUE(seen) << error;
  ASSERT_EQ(seen->width, 1600);
  ASSERT_EQ(seen->height, 1200);
  // Each dot row three screen rows, each dot 4.44 columns: the column under a dot's
  // middle is the dot's own colour, and no screen pixel shows a colour that is not the
  // dot under it or a blend with its neighbour.
  int wrong = 0;
  for (int y = 0; y < 1200; ++y) {
    for (int dot = 0; dot < 360; ++dot) {
      // The middle of a dot is (dot + 0.5) * 1600 / 360, kept in whole numbers: dot 0 gives column
      // 2, dot 1 column 6 and dot 359 column 1597.
      const int middle = (dot * 1600 + 800) / 360;
      wrong += seen->At(middle, y) != Rgb(expected, dot, y / 3);
    }
    for (int x = 0; x < 1600; ++x) {
      // The dot under the column's left edge. Dot 0 spans columns 0 to 4.44, so column 4 counts as
      // dot 0 though dot 1 covers part of it, which is why the neighbours' colours are accepted
      // below.
      const int dot = x * 360 / 1600;
      const uint32_t c = seen->At(x, y);
      auto dot_colour = [&](int d) { return Rgb(expected, d, y / 3); };
      const bool pure = c == dot_colour(dot) || (dot > 0 && c == dot_colour(dot - 1)) ||
                        (dot < 359 && c == dot_colour(dot + 1));
      // A mixed colour can arise only where neighbouring dots differ. Inside a run of like dots
      // there is nothing to blend, so there the column must have exactly their colour.
      const bool between_unlike = (dot > 0 && dot_colour(dot - 1) != dot_colour(dot)) ||
                                  (dot < 359 && dot_colour(dot + 1) != dot_colour(dot));
      wrong += !pure && !between_unlike;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ScreenshotTest, ASecondShotInTheSameSecondGetsANumber) {
  Screen screen;
  TempDir dir;
  std::string error;
  // Read once and handed to all three shots: separate readings could fall in different seconds,
  // and then no number would be needed.
  const std::time_t taken = std::time(nullptr);
  const auto first = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  const auto second = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  const auto third = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  ASSERT_TRUE(first && second && third) << error;
  ASSERT_TRUE(first->picture.ends_with("-4x3.png"));
  // Dropping the 8 letters of "-4x3.png" leaves the folder, name and time, which the later shots
  // must repeat before their number.
  const std::string stem = first->picture.substr(0, first->picture.size() - 8);
  EXPECT_EQ(second->picture, stem + "-2-4x3.png");
  EXPECT_EQ(second->exact, stem + "-2-360x400.png");
  EXPECT_EQ(third->picture, stem + "-3-4x3.png");
  // The first shot's files are looked for after the third was saved, so a later shot that took
  // over an earlier name would not go unnoticed by the names alone.
  for (const auto& shot : {*first, *second, *third}) {
    EXPECT_TRUE(FileExists(shot.picture) && FileExists(shot.exact)) << shot.picture;
  }
}

// "gone" is never created, so saving must fail with a reason that names the folder. The parent
// being empty afterwards shows that neither a file nor the missing folder itself was made.
TEST(ScreenshotTest, AFolderThatIsNotThereLeavesNothingHalfWritten) {
  Screen screen;
  TempDir dir;
  std::string error;
  EXPECT_FALSE(SaveScreenshot(screen, true, dir.File("gone"), std::time(nullptr), &error));
  EXPECT_NE(error.find(dir.File("gone")), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace qm
