// Reading a typed line, ending the program, and the error report, on the text screen
// and the graphics screen.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "tests/support/screen_contents.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using namespace std::string_literals;

// Every key gets the same time, so their order in the list is the order of typing. The vector is
// taken by value, which lets each string be moved out of it.
HeadlessOptions Typing(std::vector<std::string> keys, double at = 1) {
  HeadlessOptions options;
  for (std::string& key : keys) options.keys.push_back({at, std::move(key)});
  options.until = 100;
  return options;
}

// Gives the status carried by ProgramEnd, or -1 when the action returns normally, a value no test
// here expects. Other exceptions pass through and fail the test.
int EndStatus(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

// The first backspace meets an empty line and must not eat into the prompt. The x is typed and
// erased again, and the two-character key and the tab are neither echoed nor added. The s suffix
// keeps the zero byte that starts the two-character key.
TEST(ReadLineTest, EchoesPrintableKeysAndBackspaceRemoves) {
  HeadlessHost host(Typing({"\b", "A", "n", "x", "\b", "\0K"s, "\t", "n", "\r", "z"}));
  Platform pc(host);
  EXPECT_EQ(ReadLine(pc, "Name"), "Ann");
  EXPECT_EQ(RowOfCells(pc.screen, 1), "Name? Ann");
  EXPECT_EQ(pc.screen.CursorRow(), 2);
  EXPECT_EQ(pc.screen.CursorColumn(), 1);
  EXPECT_EQ(pc.keyboard.PollKey(), "z");  // nothing read past Enter
}

// The a fills column 40, so b lands at the start of row 2. The second backspace must step from
// there to column 40 of row 1, where c then goes. That fills the row again, so Enter adds no
// further line and the cursor stays on row 2.
TEST(ReadLineTest, BackspaceGoesBackOverTheStartOfALine) {
  HeadlessHost host(Typing({"a", "b", "\b", "\b", "c", "\r"}));
  Platform pc(host);
  const std::string prompt(37, 'p');  // the prompt and "? " end in column 39
  EXPECT_EQ(ReadLine(pc, prompt), "c");
  EXPECT_EQ(RowOfCells(pc.screen, 1), prompt + "? c");
  EXPECT_EQ(RowOfCells(pc.screen, 2), "");
  EXPECT_EQ(pc.screen.CursorRow(), 2);
  EXPECT_EQ(pc.screen.CursorColumn(), 1);
}

TEST(EndProgramTest, ClosesFilesStopsTheSoundAndEndsWithTheStatus) {
  TempDir dir;
  HeadlessOptions options;
  options.directory = dir.Path();
  HeadlessHost host(options);
  Platform pc(host);
  // An open file and a running tone give EndProgram something to close and stop.
  pc.files.OpenBinaryFile("BrickDat.brk", 1);
  pc.speaker.PlayTone(440, 100);
  EXPECT_EQ(EndStatus([&] { EndProgram(pc, 3); }), 3);
  EXPECT_FALSE(pc.files.IsOpen(1));
  EXPECT_EQ(host.Stops(), std::vector<double>{0});
  // A second end, with the file already closed, also checks the default status.
  EXPECT_EQ(EndStatus([&] { EndProgram(pc); }), 0);
}

class ErrorReportTest : public ::testing::Test {
 protected:
  // Later than 0, so that a stop after the key wait can be told from one before it.
  static constexpr double kKeyTime = 7;
  const PlatformError error_{"Illegal function call", "PlayTone"};
};

TEST_F(ErrorReportTest, OnANewLineThenAKeyWaitAndStatusOne) {
  TempDir dir;
  HeadlessOptions options = Typing({"q"}, kKeyTime);
  options.directory = dir.Path();
  HeadlessHost host(options);
  Platform pc(host);
  pc.files.OpenBinaryFile("BrickDat.brk", 1);
  pc.speaker.PlayTone(440, 1000);
  // Leaves the cursor in column 5, which makes the report begin with a line break.
  pc.screen.WriteText("abcd");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndStatus([&] { ShowErrorReport(pc, error_); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Illegal function call in PlayTone\n");
  EXPECT_EQ(RowOfCells(pc.screen, 1), "abcd");
  EXPECT_EQ(RowOfCells(pc.screen, 2), "Illegal function call in PlayTone");
  EXPECT_EQ(RowOfCells(pc.screen, 3), "Hit any key to return to system");
  // The report waited for the key and took it: the clock stands at the key's time and the queue is
  // empty.
  EXPECT_EQ(host.Now(), kKeyTime);
  EXPECT_EQ(pc.keyboard.Queued(), 0u);
  EXPECT_FALSE(pc.files.IsOpen(1));
  // One stop, at the key's time, shows that the tone is cut off only after the wait.
  EXPECT_EQ(host.Stops(), std::vector<double>{kKeyTime});
}

// With the cursor in column 1 the line break is skipped, so the message stands on row 1.
TEST_F(ErrorReportTest, AtTheStartOfALineNoLineIsLeftEmpty) {
  HeadlessHost host(Typing({"q"}));
  Platform pc(host);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndStatus([&] { ShowErrorReport(pc, {"Path not found", "OpenBinaryFile"}); }), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(RowOfCells(pc.screen, 1), "Path not found in OpenBinaryFile");
  EXPECT_EQ(RowOfCells(pc.screen, 2), "Hit any key to return to system");
}

// The expected picture is drawn by a second Platform brought to the same mode, colour and cursor,
// so the report is checked pixel by pixel without a stored image.
TEST_F(ErrorReportTest, OnTheGraphicsScreenAtTheCursorInTheTextColour) {
  HeadlessHost host(Typing({"q"}));
  Platform pc(host);
  HeadlessHost reference_host{HeadlessOptions{}};
  Platform reference(reference_host);
  for (Platform* p : {&pc, &reference}) {
    p->screen.SetScreenMode(ScreenMode::Graphics);
    p->screen.SetTextColour(12);
    p->screen.MoveCursor(8, 3);
    p->screen.WriteText("x");
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndStatus([&] { ShowErrorReport(pc, error_); }), 1);
  ::testing::internal::GetCapturedStderr();
  // The line break ShowErrorReport makes itself, because the x left the cursor past column 1.
  reference.screen.PrintText("");
  reference.screen.PrintText("Illegal function call in PlayTone");
  reference.screen.PrintText("Hit any key to return to system");
  EXPECT_TRUE(pc.screen.FrameBuffer() == reference.screen.FrameBuffer());
  // The x is on row 8, the two report lines are on 9 and 10, and the last line feed leads to 11.
  EXPECT_EQ(pc.screen.CursorRow(), 11);
}

// A host whose window is closed while the report waits for its key.
class ClosedWindowHost : public HeadlessHost {
 public:
  ClosedWindowHost() : HeadlessHost(HeadlessOptions{}) {}
  // Ends with status 0, so the test can tell whether the report replaces it with its own 1.
  void Poll(bool) override { throw ProgramEnd{0}; }
};

TEST_F(ErrorReportTest, AWindowClosedOnTheReportStillEndsInFailure) {
  ClosedWindowHost host;
  Platform pc(host);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndStatus([&] { ShowErrorReport(pc, error_); }), 1);
  // The message is there although no key ever came, since it is written before the wait.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Illegal function call in PlayTone\n");
}

}  // namespace
}  // namespace qm
