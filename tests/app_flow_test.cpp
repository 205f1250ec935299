// The front end end to end: the start-up with its band, the help joke and the farewell,
// and the calibration's speed reaching the frames of a game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_script.h"
#include "tests/support/screen_contents.h"
#include "tests/support/screen_text.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

TEST(AppFlowTest, TheCalibrationBandGrowsUnderItsMessage) {
  ScriptOptions options;
  options.keys = "0.1:Space";
  options.shots = {0.6};
  options.until = 5;
  const ScriptRun run = RunScript(options);
  ASSERT_EQ(run.shots.size(), 1u);
  const FrameImage& shot = run.shots[0];
  EXPECT_EQ(RowText(shot, 1), "Calculating Computer Speed");
  EXPECT_EQ(TextColourAt(shot, 1, 1), 15);
  // Half a virtual second of polls is half the passes: the band has reached about
  // column 156.
  for (int y = 11; y <= 15; ++y) {
    EXPECT_EQ(PixelAt(shot.pixels, 100, y), 126) << y;
    EXPECT_EQ(PixelAt(shot.pixels, 200, y), 0) << y;
  }
  const std::vector<std::string> seeds = TraceEvents(run.trace, "seed");
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_GE(std::stod(seeds[0]), 0.1) << "seeded after the title picture's key";
}

TEST(AppFlowTest, HelpAnswersAndTheMenuComesBackFromItsEntry) {
  ScriptOptions options;
  options.keys = "0.1:Space 3:2 5:x 8:4 9:x";
  options.shots = {4, 7};
  const ScriptRun run = RunScript(options);
  ASSERT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);

  const FrameImage& help = run.shots[0];
  EXPECT_EQ(RowText(help, 13), "I want to do #");
  EXPECT_EQ(RowText(help, 14), "");
  EXPECT_EQ(RowText(help, 15), "That's what the readme");
  EXPECT_EQ(RowText(help, 16), "is for dolt!");

  const FrameImage& again = run.shots[1];
  // The triangle drawn in colour 4 does not show on the red cells.
  EXPECT_EQ(RowText(again, 5), "\x10\x10\x10 " + std::string(11, '\x10') + "Quillenmarsh!");
  EXPECT_EQ(RowText(again, 13), "I want to do #");
  EXPECT_EQ(RowText(again, 15), "");

  const std::vector<size_t> pauses = MenuPauses(run.tones);
  ASSERT_EQ(pauses.size(), 41u) << "a menu, the help pause, a menu";
  EXPECT_GE(run.tones[pauses[21]].start, 5) << "the menu is drawn again after the key";
  EXPECT_NEAR(run.tones[pauses[40]].end - run.tones[pauses[21]].start, 20 * kMenuPause, 1e-9);
}

TEST(AppFlowTest, FarewellSaysTaTaAndEndsWithStatusZero) {
  ScriptOptions options;
  options.keys = "0.1:Space 3:4 5:x";
  options.shots = {4};
  const ScriptRun run = RunScript(options);
  ASSERT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_GE(run.result.time, 5);
  EXPECT_EQ(RowText(run.shots[0], 14), "");
  EXPECT_EQ(RowText(run.shots[0], 15), "Ta ta!");
  const std::vector<std::string> ends = TraceEvents(run.trace, "end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].ends_with(" end 0")) << ends[0];
}

TEST(AppFlowTest, TheCalibratedSpeedPacesEveryFrame) {
  struct Case {
    double start_time_of_day;
    uint32_t frame_periods;
  };
  // Midday gives a factor just under 0.5 (11 steps, 16 periods); a few seconds after
  // midnight 0.375 (8 steps, 12 periods); a calibration across midnight would give tens
  // of thousands of ticks and is taken as 0.5.
  for (const Case& c : {Case{43200, 16}, Case{3, 12}, Case{86399.5, 16}}) {
    ScriptOptions options;
    options.keys = "0.1:Space 3:1 4:3";
    options.start_time_of_day = c.start_time_of_day;
    options.until = 6;
    const ScriptRun run = RunScript(options);
    const std::vector<size_t> pauses = MenuPauses(run.tones);
    ASSERT_EQ(pauses.size(), 25u) << c.start_time_of_day;
    const size_t first_frame = pauses[24] + 1;
    ASSERT_GT(run.tones.size(), first_frame + 10) << c.start_time_of_day;
    for (size_t i = first_frame; i < first_frame + 10; ++i) {
      EXPECT_EQ(run.tones[i].frequency, 0) << c.start_time_of_day;
      EXPECT_EQ(run.tones[i].periods, c.frame_periods) << c.start_time_of_day;
    }
  }
}

}  // namespace
}  // namespace qm
