// The helpers every scenario leans on: reading text back from a screen image, temporary
// directories and child processes. A fault here would make other tests lie.
#include <gtest/gtest.h>

#include <string>

#include "platform/kit/frame_image.h"
#include "platform/screen.h"
#include "tests/support/run_command.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

FrameImage Render(const Screen& screen, bool blink_on = true) {
  FrameImage image;
  RenderFrame(screen, image, blink_on);
  return image;
}

TEST(TextAt, ReadsTheGraphicsScreenInTheTextColour) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Graphics);
  screen.SetTextColour(14);
  screen.MoveCursor(3, 5);
  screen.PrintText("Ta ta! \x10Hi 0O1lI");
  const FrameImage image = Render(screen);
  EXPECT_EQ(TextAt(image, 3, 5, 16), "Ta ta! \x10Hi 0O1lI");
  EXPECT_EQ(TextAt(image, 3, 1, 4), "    ");
  EXPECT_EQ(RowText(image, 3), "    Ta ta! \x10Hi 0O1lI");
  EXPECT_EQ(RowText(image, 4), "");
  EXPECT_EQ(TextColourAt(image, 3, 5), 14);
  EXPECT_EQ(TextColourAt(image, 3, 7), -1);  // the space

  screen.SetPixel(8 * 4 + 3, 8 * 2 + 3, 200);  // a stray pixel of a third colour in the T
  EXPECT_EQ(TextAt(Render(screen), 3, 5, 2), std::string(1, kUnreadableCell) + "a");
}

TEST(TextAt, ReadsTheTextScreenOnItsBackground) {
  Screen screen;
  screen.SetScreenMode(ScreenMode::Text);
  screen.SetTextBackground(12);
  screen.ClearScreen();
  screen.SetTextColour(4);  // the background's own colour: nothing shows
  screen.PrintText("hidden");
  screen.SetTextColour(17);  // blinking blue
  screen.PrintText("What you want to do?");
  const FrameImage on = Render(screen);
  EXPECT_EQ(RowText(on, 1), "");
  EXPECT_EQ(RowText(on, 2), "What you want to do?");
  EXPECT_EQ(TextColourAt(on, 2, 1), 1);
  EXPECT_EQ(RowText(Render(screen, false), 2), "");
}

TEST(TempDir, HoldsFilesUntilItGoes) {
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(WriteWholeFile(dir.File("a.bin"), std::string("x\0y", 3)));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), std::string("x\0y", 3));
    EXPECT_TRUE(FileExists(dir.File("a.bin")));
    EXPECT_FALSE(FileExists(dir.File("b.bin")));
    TempDir other;
    EXPECT_NE(other.Path(), path);
  }
  EXPECT_FALSE(FileExists(path));
}

TEST(RunCommand, KeepsTheExitCodeAndBothOutputs) {
  CommandResult done = RunCommand("/bin/sh", {"-c", "echo out; echo err >&2; exit 7"});
  EXPECT_EQ(done.exit_code, 7);
  EXPECT_EQ(done.out, "out\n");
  EXPECT_EQ(done.err, "err\n");
  EXPECT_EQ(RunCommand("/bin/sh", {"-c", "kill -9 $$"}).exit_code, 128 + 9);
}

}  // namespace
}  // namespace qm
