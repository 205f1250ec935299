// The first thing a player sees: the runner's shot of our own title picture holds the
// pixels giflib reads from the same file, and the file's own colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/picture_test_files.h"
#include "platform/palette.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

TEST(TitlePictureShotTest, TheShotIsOurPictureAsGiflibReadsItInItsOwnColours) {
  const std::string gif = ReadWholeFile(std::string(QM_SOURCE_DIR) + "/assets/Bricks.efx");
  ASSERT_GT(gif.size(), 13u);
  TempDir dir;
  const std::string shot = dir.File("title.png");
  const CommandResult run = RunRunner(
      {"--dir", dir.Path(), "--keys", "2.0:x", "--shot", "1.0:" + shot, "--until", "1.5"});
  ASSERT_EQ(run.exit_code, 124) << run.err;

  std::string error;
  const auto image = ReadIndexedPng(shot, &error);
  ASSERT_TRUE(image) << error;

  const auto packed = static_cast<uint8_t>(gif[10]);
  const auto background = static_cast<uint8_t>(gif[11]);
  const picture_test::Frame expected =
      picture_test::PlaceImage(picture_test::DecodeWithGiflib(gif), background);
  int wrong = 0;
  for (size_t i = 0; i < expected.size(); ++i) wrong += image->pixels[i] != expected[i];
  EXPECT_EQ(wrong, 0) << "pixels that differ from giflib's reading";

  // The file's colour table, bytes divided by 4 as the DAC takes them.
  ASSERT_TRUE(packed & 0x80) << "the picture brings its own colours";
  const size_t colours = size_t{2} << (packed & 7);
  ASSERT_GE(gif.size(), 13 + 3 * colours);
  for (size_t i = 0; i < colours; ++i) {
    const auto channel = [&](size_t k) {
      return static_cast<uint8_t>(static_cast<uint8_t>(gif[13 + 3 * i + k]) / 4);
    };
    EXPECT_EQ(image->palette[i], (Rgb6{channel(0), channel(1), channel(2)})) << "entry " << i;
  }
}

}  // namespace
}  // namespace qm
