// F12's files as the player finds them: the picture 4:3 with every game pixel 5 by 6,
// the screen's own 320x200 beside it, and never one shot over another.
#include "platform/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Saves real files into a temporary folder and checks them from the outside. The first test reads
// both PNGs back and compares them with a fresh render of the same screen; the others check the
// numbering of shots that share a time and what a failed save leaves behind.
TEST(ScreenshotTest, ThePictureAsSeenAndTheScreensOwnPixels) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics);
  // A diagonal that wraps at the bottom edge, its colour changing at each step, so that a shifted
  // or swapped axis shows: i = 319 lands on row 119 with colour 63.
  for (int i = 0; i < kScreenWidth; ++i) {
    screen.SetPixel(static_cast<float>(i), static_cast<float>(i % kScreenHeight),
                    static_cast<float>(i % 256));
  }
  // The loop never reaches the bottom right corner; this pixel must fill x 1595 to 1599, y 1194 to
  // 1199 of the large picture.
  screen.SetPixel(319, 199, 15);
  TempDir dir;
  std::string error;
  const std::optional<ScreenshotFiles> files = SaveScreenshot(screen, true, dir.Path(), std::time(nullptr), &error);
  ASSERT_TRUE(files) << error;
  EXPECT_TRUE(std::filesystem::path(files->picture).filename().string().starts_with(
      "quillenmarsh-"));
  // Without "-320x200.png" (12 characters) and ".png" (4), both paths must leave the same stem.
  EXPECT_EQ(files->exact.substr(0, files->exact.size() - 12),
            files->picture.substr(0, files->picture.size() - 4));
  const std::optional<FrameImage> exact = ReadIndexedPng(files->exact, &error);
  ASSERT_TRUE(exact) << error;
  FrameImage expected;
  RenderFrame(screen, expected, true);
  EXPECT_EQ(exact->pixels, expected.pixels);
  const std::optional<IndexedPicture> seen = ReadIndexedPngOfAnySize(files->picture, &error);
  ASSERT_TRUE(seen) << error;
  ASSERT_EQ(seen->width, 1600);
  ASSERT_EQ(seen->height, 1200);
  EXPECT_EQ(seen->palette, exact->palette);
  // Mismatches are counted, so that a wrong scale gives one failure, not up to 1,920,000.
  int wrong = 0;
  for (int y = 0; y < seen->height; ++y) {
    for (int x = 0; x < seen->width; ++x) {
      wrong += seen->At(x, y) != expected.pixels[(y / 6) * kScreenWidth + x / 5];
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ScreenshotTest, ASecondShotInTheSameSecondGetsANumber) {
  Screen screen;
  TempDir dir;
  std::string error;
  // One time for all three shots, so that a second ticking over between them cannot change the
  // stem.
  const std::time_t taken = std::time(nullptr);
  const auto first = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  const auto second = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  const auto third = SaveScreenshot(screen, true, dir.Path(), taken, &error);
  ASSERT_TRUE(first && second && third) << error;
  const std::string stem = first->picture.substr(0, first->picture.size() - 4);
  EXPECT_EQ(second->picture, stem + "-2.png");
  EXPECT_EQ(second->exact, stem + "-2-320x200.png");
  EXPECT_EQ(third->picture, stem + "-3.png");
  for (const auto& shot : {*first, *second, *third}) {
    EXPECT_TRUE(FileExists(shot.picture) && FileExists(shot.exact)) << shot.picture;
  }
}

// The folder is named but never made, so the save must fail, with its path in the reason.
TEST(ScreenshotTest, AFolderThatIsNotThereLeavesNothingHalfWritten) {
  Screen screen;
  TempDir dir;
  std::string error;
  EXPECT_FALSE(SaveScreenshot(screen, true, dir.File("gone"), std::time(nullptr), &error));
  EXPECT_NE(error.find(dir.File("gone")), std::string::npos) << error;
  // The parent is still empty: the save did not create the folder either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace qm
