// The top-level loop: the screens handing over, a game back to the menu entry, the end
// of the program with its status, the error report, and a host that stops the run.

#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "tests/support/screen_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_picture.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTinyPicture(dir_.File("Bricks.efx")));
  }
  HeadlessOptions Options(std::vector<ScriptedKey> keys, double until = 60) {
    HeadlessOptions options;
    options.directory = dir_.Path();
    options.keys = std::move(keys);
    options.until = until;
    return options;
  }
  TempDir dir_;
};

TEST_F(ProgramTest, AHostThatStopsTheRunIsNotTakenForAnEnd) {
  HeadlessHost host(Options({}, 5));
  Platform pc(host);
  EXPECT_THROW(RunProgram(pc, {}), HeadlessTimeUp);
}

TEST_F(ProgramTest, TheFarewellGivesStatusZero) {
  HeadlessHost host(Options({{0.1, " "}, {3, "4"}, {4, "x"}}));
  Platform pc(host);
  EXPECT_EQ(RunProgram(pc, {}), 0);
  EXPECT_GE(host.Now(), 4);
}

TEST_F(ProgramTest, TheAwardScreenWaitsForAKeyAndTheMenuIsDrawnAfresh) {
  HeadlessHost host(Options({{0.1, " "}, {3, "3"}, {5, "x"}, {8, "4"}, {9, "x"}}));
  Platform pc(host);
  EXPECT_EQ(RunProgram(pc, {}), 0);
  const std::vector<double> pauses = MenuPauseStarts(host.Tones());
  ASSERT_EQ(pauses.size(), 40u);
  EXPECT_LT(pauses[19], 3);
  EXPECT_GE(pauses[20], 5) << "the menu came back before the key";
  EXPECT_LT(pauses[20], 5.001);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("BrickDat.brk")));
}

TEST_F(ProgramTest, AMisuseEndsInTheErrorReportAndStatusOne) {
  // A directory where the record file should be: the award screen cannot open it.
  std::filesystem::create_directory(dir_.File("BrickDat.brk"));
  HeadlessHost host(Options({{0.1, " "}, {3, "3"}, {5, "x"}}));
  Platform pc(host);
  EXPECT_EQ(RunProgram(pc, {}), 1);
  EXPECT_GE(host.Now(), 5) << "the report waits for its key";
  bool reported = false;
  for (int row = 1; row <= kTextRows; ++row) {
    reported = reported || RowOfCells(pc.screen, row) == "Hit any key to return to system";
  }
  EXPECT_TRUE(reported);
}

TEST_F(ProgramTest, AfterAGameYesLeadsBackToTheMenuEntry) {
  // A record nobody beats, so no name is asked for.
  ASSERT_TRUE(WriteWholeFile(dir_.File("BrickDat.brk"),
                             "Ann" + std::string(12, ' ') + " 9999999" + "  "));
  std::vector<ScriptedKey> keys = {{0.1, " "}, {3, "1"}, {3.1, "5"}};
  // The game ignores "y"; the end of the game takes one for its key, one for the wait
  // after the record and one for the question.
  for (double t = 10; t < 290; t += 1) keys.push_back({t, "y"});
  HeadlessHost host(Options(keys, 300));
  Platform pc(host);
  EXPECT_THROW(RunProgram(pc, {}), HeadlessTimeUp);

  const std::vector<double> pauses = MenuPauseStarts(host.Tones());
  ASSERT_EQ(pauses.size(), 45u) << "two main menus and one difficulty menu";
  EXPECT_GT(pauses[25], pauses[24] + 5 * kMenuPause) << "the second menu waited for the game";
  EXPECT_EQ(pc.screen.Mode(), ScreenMode::Text);
  EXPECT_EQ(RowOfCells(pc.screen, 5), std::string(15, '\x10') + "Quillenmarsh!");
  EXPECT_EQ(RowOfCells(pc.screen, 13), "I want to do #");
}

}  // namespace
}  // namespace qm
