// The runner's moving picture of a game on the fastest level, paused once, that sets the
// best score and ends by itself: read back with giflib and with Pillow, it shows at each
// hundredth exactly what the runner's shot then shows, and lasts as long as the run.
#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/gif_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// The title, the calibration, the menus, a game on the fastest level held by a pause
// from 5 s to 5.8 s and lost with no key, the game-over tune, the name "Al" for the new
// best score and "n" to the play-again question: the program ends at its 15 s, which is
// the script's 15.8.
constexpr const char* kPausedBestScore =
    "0.1:Space 3:1 4:5 5:Pause 5.8:x 9.8:x 11.8:A 12.3:l 12.8:Enter 14.8:x 15.8:n";
constexpr int64_t kRunHundredths = 1580;

std::string ShotName(const TempDir& dir, int64_t k) {
  return dir.File("shot-" + std::to_string(k) + ".png");
}

TEST(MovingPicture, ShowsTheShotsOfEveryHundredthItChangesAtAndLastsTheRun) {
  TempDir dir;
  const std::string gif = dir.File("game.gif");
  CommandResult first =
      RunRunner({"--dir", dir.Path(), "--keys", kPausedBestScore, "--gif", gif});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(first.out, "ended at 15.000000 status 0\n");

  // Where the frames begin, and the hundredth before each: a frame shown a hundredth
  // early or late differs from one of those shots. A few more in the pause and the
  // long still pictures.
  std::string error;
  std::set<int64_t> times = {0, 1, 200, 520, 540, 570, 579, 580, 581, 1000, 1450,
                             kRunHundredths - 1};
  std::optional<std::vector<GifFrame>> frames =
      ReadGifFrames(gif, [](const GifFrame&, const RgbPicture&) {}, &error);
  ASSERT_TRUE(frames) << error;
  for (const GifFrame& frame : *frames) {
    times.insert(frame.start);
    if (frame.start > 0) times.insert(frame.start - 1);
  }
  times.erase(kRunHundredths);  // the run is over then: no shot is taken

  std::vector<std::string> args = {"--dir", dir.Path() + "/again", "--keys", kPausedBestScore,
                                   "--gif", dir.File("again.gif")};
  std::filesystem::create_directory(dir.Path() + "/again");
  for (int64_t k : times) {
    char at[32];
    std::snprintf(at, sizeof at, "%lld.%02lld:", static_cast<long long>(k / 100),
                  static_cast<long long>(k % 100));
    args.push_back("--shot");
    args.push_back(at + ShotName(dir, k));
  }
  CommandResult shots = RunRunner(args);
  ASSERT_EQ(shots.exit_code, 0) << shots.err;
  EXPECT_TRUE(ReadWholeFile(gif) == ReadWholeFile(dir.File("again.gif")))
      << "the same run, the same moving picture";

  // giflib: each frame laid over the ones before shows the shots of its hundredths.
  std::set<int64_t> compared;
  frames = ReadGifFrames(
      gif,
      [&](const GifFrame& frame, const RgbPicture& picture) {
        auto from = times.lower_bound(frame.start);
        auto to = times.lower_bound(frame.start + frame.delay);
        for (auto k = from; k != to; ++k) {
          std::string why;
          std::optional<FrameImage> shot = ReadIndexedPng(ShotName(dir, *k), &why);
          ASSERT_TRUE(shot) << why;
          EXPECT_TRUE(MovieRgb(*shot) == picture)
              << "frame from " << frame.start << " against the shot at " << *k;
          compared.insert(*k);
        }
      },
      &error);
  ASSERT_TRUE(frames) << error;
  EXPECT_EQ(compared, times) << "every shot lies in a frame";
  int64_t hundredths = 0;
  for (const GifFrame& frame : *frames) {
    hundredths += frame.delay;
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
  }
  EXPECT_EQ(hundredths, kRunHundredths) << "the run's time, its pause included";
  // Only the changed rectangle: the game's frames do not cover the screen.
  EXPECT_LT(frames->at(frames->size() / 2).width * frames->at(frames->size() / 2).height,
            kGifWidth * kGifHeight);

  // Pillow: the same, by its own decoder and its own laying of frames.
  std::vector<std::string> check = {QM_SOURCE_DIR "/tests/gif_matches_shots.py", gif};
  for (int64_t k : times) check.push_back(std::to_string(k) + ":" + ShotName(dir, k));
  CommandResult pillow = RunCommand(QM_PILLOW_PYTHON, check);
  EXPECT_EQ(pillow.exit_code, 0) << pillow.err;
  EXPECT_EQ(pillow.out, "frames " + std::to_string(frames->size()) + " hundredths " +
                            std::to_string(kRunHundredths) + "\n");
}

}  // namespace
}  // namespace qm
