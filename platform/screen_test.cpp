// The display as the game relies on it: rounding, modes, the DAC, drawing, capture and
// exclusive-or sprites, the cursor and printing with its wrapping and scrolling.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/font.h"
#include "tests/support/screen_contents.h"

namespace qm {
namespace {

// Runs the game's screen through its public calls and compares the frame buffer, text cells,
// palette, cursor and generation count with worked values or with a plain rule restated in the
// test. ExpectIllegal is the shared check for refused calls: the call has to throw a PlatformError
// with the one message and with the name of the screen method as its place. Tests on the
// GraphicsScreen fixture begin in graphics mode, while plain tests build their own Screen, which
// begins in text mode. Within a test the order of calls matters, since mode, cursor, colours and
// port indexes carry over from one call to the next.
void ExpectIllegal(const std::function<void()>& call, const std::string& place) {
  try {
    call();
    ADD_FAILURE() << place << " did not fail";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.message, "Illegal function call");
    EXPECT_EQ(error.place, place);
  }
}

// GoogleTest builds a new fixture for each test, so no pixels, palette or cursor leak from one
// test to another. Inside one test the screen is shared, and loops over cases have to clear or
// refill it themselves.
class GraphicsScreen : public ::testing::Test {
 protected:
  GraphicsScreen() { screen.SetScreenMode(ScreenMode::Graphics); }
  Screen screen;
};

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and negative ties mirror that:
// -1.5 and -2.5 both give -2. Values beyond the int range are held at its ends, as with 1e12.
TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  const struct {
    double in;
    int out;
  } cases[] = {{2.5, 2},   {3.5, 4},  {-0.5, 0}, {-1.5, -2}, {0.5, 0},
               {1.5, 2},   {2.49, 2}, {2.51, 3}, {-2.5, -2}, {312.5, 312},
               {1e12, INT_MAX}, {-1e12, INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundHalfEvenTest, AgreesWithTheCLibrarysRoundingEverywhere) {
  // Halves and their neighbours at every scale, the ends of the ints, the place where
  // doubles turn whole, and a float's every kind of value.
  std::vector<double> values = {0.0, -0.0, 0x1p-1074, 0.49999999999999994, INT_MAX + 0.5,
                                INT_MIN - 0.5, INT_MAX - 0.5, INT_MIN + 0.5,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1e300};
  // From 2 to the 53rd on, a double has no room for a half, so scale + 0.5 falls back to scale
  // itself. The loop goes past that point to cover values that are already whole.
  for (double scale = 1; scale < 0x1p60; scale *= 2) {
    for (double v : {scale + 0.5, scale - 0.5, scale * 1.5, scale + 0.25}) {
      values.push_back(v);
      // The doubles just below and just above each value matter most at ties: the one under 2.5
      // must give 2 by nearness, and the one over it must give 3, although 2.5 itself goes to 2.
      values.push_back(std::nextafter(v, 0.0));
      values.push_back(std::nextafter(v, HUGE_VAL));
    }
  }
  // Dividing by 320 as floats walks from 0 to 312.5 in small steps and hits exact halves on the
  // way, such as i = 160 for 0.5 and i = 100000 for 312.5.
  for (int i = 0; i <= 100000; ++i) values.push_back(static_cast<float>(i) / 320);
  // The loop runs over a copy because push_back may reallocate values, which would leave the
  // iterators of a loop over values itself dangling.
  for (double v : std::vector<double>(values)) values.push_back(-v);
  for (double v : values) {
    // nearbyint follows the current floating-point rounding mode, which is to nearest with ties to
    // even unless a program changes it. The comparison depends on that default.
    const double r = std::nearbyint(v);
    // The first test is written as a negation so that NaN, which fails every ordered comparison,
    // ends at INT_MIN together with values that are too small. Both range tests come before the
    // cast, since converting an out-of-range double to int is undefined. INT_MAX + 0.5 rounds up
    // to 2147483648 and is held at INT_MAX.
    const int expected = !(r >= INT_MIN) ? INT_MIN : r > INT_MAX ? INT_MAX : static_cast<int>(r);
    ASSERT_EQ(RoundHalfEven(v), expected) << v;
  }
}

TEST_F(GraphicsScreen, CoordinatesAndColoursAreRoundedHalfToEven) {
  screen.SetPixel(2.5f, 3.5f, 6.5f);  // lands on (2, 4) in colour 6
  // Looking into the frame buffer with whole coordinates checks SetPixel by itself; the ReadPixel
  // calls after it then check that reading rounds in the same way.
  EXPECT_EQ(PixelAt(screen.FrameBuffer(), 2, 4), 6);
  EXPECT_EQ(screen.ReadPixel(1.5f, 4.5f), 6);  // (2, 4) again
  EXPECT_EQ(screen.ReadPixel(3.5f, 4), 0);      // (4, 4)
  EXPECT_EQ(screen.ReadPixel(2.4f, 3.6f), 6);
  // MoveCursor takes the row first and then the column, the reverse of the x, y order of the pixel
  // calls, so 2.5 becomes row 2 and 3.5 column 4.
  screen.MoveCursor(2.5f, 3.5f);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 4);
}

TEST(ScreenTest, StartsAsABlankTextScreenInGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.Mode(), ScreenMode::Text);
  EXPECT_EQ(screen.TextColour(), 7);
  EXPECT_EQ(screen.TextBackground(), 0);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (const TextCell& cell : screen.TextCells()) {
    EXPECT_EQ(cell.character, ' ');
    EXPECT_EQ(cell.colour, 7);
    EXPECT_EQ(cell.background, 0);
  }
  EXPECT_EQ(screen.CurrentPalette(), DefaultPalette());
}

TEST(ScreenTest, ChangingModeClearsAndRestoresTheDefaults) {
  Screen screen;
  // Colours, text and palette entry 0 are all moved off their defaults first, so that the change
  // of mode has something to undo.
  screen.SetTextColour(12);
  screen.SetTextBackground(3);
  screen.PrintText("menu");
  screen.WritePort(0x3C8, 0);
  for (uint8_t v : {10, 20, 30}) screen.WritePort(0x3C9, v);

  screen.SetScreenMode(ScreenMode::Graphics);
  // The default text colour depends on the mode: 15 on the graphics screen, 7 on the text screen.
  EXPECT_EQ(screen.TextColour(), 15);
  EXPECT_EQ(screen.CurrentPalette(), DefaultPalette());
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.SetPixel(5, 5, 9);
  screen.MoveCursor(10, 10);

  // Choosing the mode in force changes nothing at all.
  const uint64_t generation = screen.Generation();
  screen.SetScreenMode(ScreenMode::Graphics);
  EXPECT_EQ(screen.ReadPixel(5, 5), 9);
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(screen.Generation(), generation);

  // 200 is a legal text colour in graphics mode but lies above the text screen's limit of 31, so
  // it must not survive the return to text mode.
  screen.SetTextColour(200);
  screen.SetScreenMode(ScreenMode::Text);
  EXPECT_EQ(screen.TextColour(), 7);
  EXPECT_EQ(screen.TextBackground(), 0);
  EXPECT_EQ(RowOfCells(screen, 1), "");
  EXPECT_EQ(CellAt(screen, 1, 1).background, 0);

  // The pixel set to 9 before the trip through text mode is gone, so entering graphics mode starts
  // from a blank frame and does not bring the old one back.
  screen.SetScreenMode(ScreenMode::Graphics);
  EXPECT_EQ(screen.ReadPixel(5, 5), 0);
}

TEST(ScreenTest, ClearScreenBlanksTextCellsInTheCurrentColours) {
  Screen screen;
  screen.PrintText("gone");
  screen.SetTextColour(14);
  screen.SetTextBackground(12);
  screen.MoveCursor(7, 7);
  // Unlike a change of mode, clearing keeps the chosen colours and paints the blanks with them;
  // only the cursor goes back to row 1, column 1.
  screen.ClearScreen();
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (const TextCell& cell : screen.TextCells()) {
    ASSERT_EQ(cell.character, ' ');
    ASSERT_EQ(cell.colour, 14);
    ASSERT_EQ(cell.background, 12);
  }
}

TEST_F(GraphicsScreen, ClearScreenZeroesEveryPixel) {
  screen.FillBox(0, 0, 319, 199, 33);
  screen.MoveCursor(3, 3);
  screen.ClearScreen();
  for (uint8_t p : screen.FrameBuffer()) ASSERT_EQ(p, 0);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(DacTest, WriteIndexMovesOnAfterEveryThirdValue) {
  Screen screen;
  screen.WritePort(0x3C8, 5);
  // Three values fill entry 5 and the next three entry 6. The port keeps the low six bits of each:
  // 0xFF gives 63, 0x40 gives 0 and 0x7F gives 63.
  for (uint8_t v : {1, 2, 3, 0xFF, 0x40, 0x7F}) screen.WritePort(0x3C9, v);
  EXPECT_EQ(screen.CurrentPalette()[5], (Rgb6{1, 2, 3}));
  EXPECT_EQ(screen.CurrentPalette()[6], (Rgb6{63, 0, 63}));  // six bits kept
  EXPECT_EQ(screen.CurrentPalette()[7], DefaultPalette()[7]);

  // A new write index starts again at red, even in the middle of a colour.
  screen.WritePort(0x3C9, 9);
  // The lone 9 has already gone into the red of entry 7, without waiting for a green and a blue.
  // Setting the index now drops the half-finished colour, so the next value is the red of entry
  // 255 and not the green of 7.
  screen.WritePort(0x3C8, 255);
  for (uint8_t v : {4, 5, 6, 7}) screen.WritePort(0x3C9, v);
  EXPECT_EQ(screen.CurrentPalette()[7].r, 9);
  EXPECT_EQ(screen.CurrentPalette()[255], (Rgb6{4, 5, 6}));
  // The fourth value goes to the red of entry 0, whose green and blue are still the 0 of the
  // default palette.
  EXPECT_EQ(screen.CurrentPalette()[0], (Rgb6{7, 0, 0}));  // the index wraps

  screen.ResetPalette();
  EXPECT_EQ(screen.CurrentPalette(), DefaultPalette());
}

// A run of values to one port leaves the screen as the same values one at a time do,
// from any write index and component, and over the wrap from 255 to 0.
TEST(DacTest, AStringOfValuesToAPortIsTheSameAsOneAtATime) {
  struct Case {
    const char* what;
    uint16_t port;
    uint8_t index;
    int values_before;  // data values written first, one at a time
    std::vector<uint8_t> values;
  };
  std::vector<uint8_t> whole_palette;
  // 768 values are 256 entries of three components. The cast wraps the product at 256, so i = 52
  // gives 260 - 256 = 4, and values above 63 occur too, which brings in the six-bit cut.
  for (int i = 0; i < 768; ++i) whole_palette.push_back(static_cast<uint8_t>(i * 5));
  // In the second case one 50 has filled the red of entry 254. The run then gives 1 and 2 to its
  // green and blue, 3, 4 and 5 to entry 255, and 6 and 63 to the red and green of entry 0.
  const Case cases[] = {
      {"a whole palette", 0x3C9, 0, 0, whole_palette},
      {"from the middle of a colour, over the wrap", 0x3C9, 254, 1, {1, 2, 3, 4, 5, 6, 0xFF}},
      {"nothing", 0x3C9, 7, 2, {}},
      {"write indexes", 0x3C8, 0, 0, {3, 9, 40}},
      {"read indexes", 0x3C7, 0, 0, {12, 13}},
      {"a port nothing answers", 0x3D4, 0, 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen one_at_a_time, as_a_string;
    // Both screens reach the starting index and component by the same single writes, so that only
    // the run under test can make them differ.
    for (Screen* screen : {&one_at_a_time, &as_a_string}) {
      screen->WritePort(0x3C8, c.index);
      for (int i = 0; i < c.values_before; ++i) screen->WritePort(0x3C9, 50);
    }
    for (const uint8_t value : c.values) one_at_a_time.WritePort(c.port, value);
    as_a_string.WritePortBytes(c.port, c.values);
    EXPECT_EQ(as_a_string.CurrentPalette(), one_at_a_time.CurrentPalette());
    // Equal counts mean that a run moves the generation as far as its values would one by one, and
    // that an empty run does not move it.
    EXPECT_EQ(as_a_string.Generation(), one_at_a_time.Generation());
    // Both go on from the same index and component.
    for (Screen* screen : {&one_at_a_time, &as_a_string}) {
      // One more data value shows where each screen stands: if index or component had drifted
      // apart, the 33 would land in different places and the palettes would no longer agree.
      screen->WritePort(0x3C9, 33);
      // Reading 0x3C8 gives back the present write index. Used as the read index, it lets the last
      // comparison check the read side from that same entry.
      screen->WritePort(0x3C7, screen->ReadPort(0x3C8));
    }
    EXPECT_EQ(as_a_string.CurrentPalette(), one_at_a_time.CurrentPalette());
    EXPECT_EQ(as_a_string.ReadPort(0x3C9), one_at_a_time.ReadPort(0x3C9));
  }
}

TEST(DacTest, ReadIndexGivesTheComponentsInTurn) {
  Screen screen;
  screen.WritePort(0x3C7, 36);
  uint8_t read[4];
  // Four reads go one past the three components of entry 36, which shows that the read index moves
  // on to entry 37 by itself.
  for (uint8_t& v : read) v = screen.ReadPort(0x3C9);
  EXPECT_EQ(read[0], 63);  // 36 is magenta: 63, 0, 63
  EXPECT_EQ(read[1], 0);
  EXPECT_EQ(read[2], 63);
  EXPECT_EQ(read[3], 63);  // 37 begins with red 63

  screen.WritePort(0x3C8, 100);
  for (uint8_t v : {11, 22, 33}) screen.WritePort(0x3C9, v);
  screen.WritePort(0x3C7, 100);
  EXPECT_EQ(screen.ReadPort(0x3C9), 11);
  EXPECT_EQ(screen.ReadPort(0x3C9), 22);
  EXPECT_EQ(screen.ReadPort(0x3C9), 33);
}

TEST(ScreenErrorsTest, ColoursOutsideTheirRangeAreIllegal) {
  // The range is tested after rounding: -0.5 becomes 0 and is legal, while 255.5 becomes 256 and
  // is refused. The upper limit is 255 on the graphics screen and 31 on the text screen.
  const struct {
    ScreenMode mode;
    float colour;
    bool legal;
  } colours[] = {
      {ScreenMode::Graphics, 255, true}, {ScreenMode::Graphics, 255.5f, false},
      {ScreenMode::Graphics, 256, false}, {ScreenMode::Graphics, -0.5f, true},
      {ScreenMode::Graphics, -1, false}, {ScreenMode::Text, 31, true},
      {ScreenMode::Text, 32, false},      {ScreenMode::Text, 100, false},
  };
  for (const auto& c : colours) {
    Screen screen;
    screen.SetScreenMode(c.mode);
    if (c.legal) {
      screen.SetTextColour(c.colour);
      EXPECT_EQ(screen.TextColour(), RoundHalfEven(c.colour));
    } else {
      ExpectIllegal([&] { screen.SetTextColour(c.colour); }, "SetTextColour");
    }
  }
  // The background has the same range, 0 to 15, in both modes, unlike the text colour.
  for (ScreenMode mode : {ScreenMode::Text, ScreenMode::Graphics}) {
    Screen screen;
    screen.SetScreenMode(mode);
    screen.SetTextBackground(15);
    EXPECT_EQ(screen.TextBackground(), 15);
    ExpectIllegal([&] { screen.SetTextBackground(16); }, "SetTextBackground");
    ExpectIllegal([&] { screen.SetTextBackground(-1); }, "SetTextBackground");
  }
}

TEST(ScreenErrorsTest, PixelOperationsNeedTheGraphicsScreen) {
  Screen graphics;
  graphics.SetScreenMode(ScreenMode::Graphics);
  // The image comes from a graphics screen and is well formed, so when the text screen refuses to
  // draw it the mode is the reason.
  const ScreenImage image = graphics.CaptureImage(0, 0, 3, 3);
  Screen text;
  ExpectIllegal([&] { text.SetPixel(1, 1, 1); }, "SetPixel");
  ExpectIllegal([&] { (void)text.ReadPixel(1, 1); }, "ReadPixel");
  ExpectIllegal([&] { text.DrawLine(0, 0, 5, 5, 1); }, "DrawLine");
  ExpectIllegal([&] { text.FillBox(0, 0, 5, 5, 1); }, "FillBox");
  ExpectIllegal([&] { (void)text.CaptureImage(0, 0, 3, 3); }, "CaptureImage");
  ExpectIllegal([&] { text.DrawImageXor(0, 0, image); }, "DrawImageXor");
}

TEST(ScreenErrorsTest, CursorStaysOnTheTextScreen) {
  // Rounding comes before the check here too: 0.5 becomes row 0 and 25.5 becomes row 26, both off
  // the screen, while 24.5 becomes 24 and 39.5 becomes column 40.
  const struct {
    float row, column;
    bool legal;
  } moves[] = {{1, 1, true},     {25, 40, true},    {0, 1, false},   {26, 1, false},
               {1, 0, false},    {1, 41, false},    {0.5f, 1, false}, {25.5f, 1, false},
               {1.5f, 40.4f, true}, {24.5f, 39.5f, true}};
  for (const auto& m : moves) {
    Screen screen;
    if (m.legal) {
      screen.MoveCursor(m.row, m.column);
      EXPECT_EQ(screen.CursorRow(), RoundHalfEven(m.row));
      EXPECT_EQ(screen.CursorColumn(), RoundHalfEven(m.column));
    } else {
      ExpectIllegal([&] { screen.MoveCursor(m.row, m.column); }, "MoveCursor");
      // A refused move leaves the cursor where it was, at the starting row.
      EXPECT_EQ(screen.CursorRow(), 1);
    }
  }
}

TEST_F(GraphicsScreen, PixelsKeepTheLowEightBitsAndIgnoreTheOffScreen) {
  // A colour too large for a byte wraps and is not refused, in contrast to SetTextColour: 256
  // leaves 0, and 392 - 256 leaves 136.
  screen.SetPixel(10, 11, 256);
  screen.SetPixel(11, 11, 392);
  screen.SetPixel(12, 11, 255);
  EXPECT_EQ(screen.ReadPixel(10, 11), 0);
  EXPECT_EQ(screen.ReadPixel(11, 11), 136);
  EXPECT_EQ(screen.ReadPixel(12, 11), 255);

  const auto before = screen.FrameBuffer();
  for (float x : {-1.0f, 320.0f, -0.6f, 319.5f}) screen.SetPixel(x, 0, 9);
  for (float y : {-1.0f, 200.0f}) screen.SetPixel(0, y, 9);
  EXPECT_EQ(screen.FrameBuffer(), before);
  // Reading off the screen gives -1, which no pixel can hold, so a caller can tell it from colour
  // 0.
  EXPECT_EQ(screen.ReadPixel(-1, 0), -1);
  EXPECT_EQ(screen.ReadPixel(0, 200), -1);
  EXPECT_EQ(screen.ReadPixel(319.5f, 0), -1);  // 320 after rounding
  EXPECT_EQ(screen.ReadPixel(-0.5f, 0), 0);    // 0 after rounding

  const uint8_t bytes[] = {77, 78, 79};
  // An offset counts bytes row by row, 320 to a row: 63999 is 199 x 320 + 319, the last pixel, and
  // 320 x 3 + 4 is (4, 3). The offsets -1 and 64000 lie just outside and store nothing.
  screen.StoreFrameBytes(63999, &bytes[0], 1);
  screen.StoreFrameBytes(320 * 3 + 4, &bytes[1], 1);
  screen.StoreFrameBytes(-1, &bytes[2], 1);
  screen.StoreFrameBytes(64000, &bytes[2], 1);
  EXPECT_EQ(screen.ReadPixel(319, 199), 77);
  EXPECT_EQ(screen.ReadPixel(4, 3), 78);
  EXPECT_EQ(PixelAt(screen.FrameBuffer(), 0, 0), 0);
}

TEST_F(GraphicsScreen, ARowOfBytesLandsWholeAndOnlyInsideTheFrame) {
  const uint8_t row[] = {1, 2, 3, 4, 5, 6};
  // The frame is one run of bytes, so 1 and 2 take the last two columns of row 7 and 3 to 6 the
  // first four of row 8.
  screen.StoreFrameBytes(320 * 7 + 318, row, 6);  // runs on into the next row
  EXPECT_EQ(screen.ReadPixel(318, 7), 1);
  EXPECT_EQ(screen.ReadPixel(319, 7), 2);
  EXPECT_EQ(screen.ReadPixel(3, 8), 6);
  // Just three bytes are left before the end of the frame, so 1, 2 and 3 are stored and the rest
  // are dropped.
  screen.StoreFrameBytes(63997, row, 6);
  EXPECT_EQ(screen.ReadPixel(317, 199), 1);
  EXPECT_EQ(screen.ReadPixel(319, 199), 3);
  // A run that begins before the frame loses its first bytes and is not shifted: bytes 1 and 2
  // fall at -2 and -1, and 3 lands on pixel 0.
  screen.StoreFrameBytes(-2, row, 6);
  EXPECT_EQ(screen.ReadPixel(0, 0), 3);
  EXPECT_EQ(screen.ReadPixel(3, 0), 6);
  const auto before = screen.FrameBuffer();
  const uint64_t generation = screen.Generation();
  screen.StoreFrameBytes(64000, row, 6);
  // Six bytes from -6 end at -1, one short of the frame. A store that touches nothing leaves the
  // generation alone as well.
  screen.StoreFrameBytes(-6, row, 6);
  EXPECT_EQ(screen.FrameBuffer(), before);
  EXPECT_EQ(screen.Generation(), generation);
}

TEST_F(GraphicsScreen, LinesIncludeBothEndsAndStayOnTheScreen) {
  // Drawn from the bottom up, this line also shows that the ends may come in either order.
  screen.DrawLine(250, 132, 250, 1, 15);
  for (int y = 1; y <= 132; ++y) ASSERT_EQ(screen.ReadPixel(250, y), 15) << y;
  EXPECT_EQ(screen.ReadPixel(250, 0), 0);
  EXPECT_EQ(screen.ReadPixel(250, 133), 0);

  // A shallow line: one pixel per column, the rows stepping where Bresenham steps.
  screen.DrawLine(10, 50, 14, 52, 4);
  // The line climbs half a row per column. The exact rows are 50, 50.5, 51, 51.5 and 52, and each
  // tie stays on the row it came from.
  const int rows[] = {50, 50, 51, 51, 52};  // 0.5 of a row at column 11 stays on 50
  for (int i = 0; i < 5; ++i) {
    for (int y = 49; y <= 53; ++y) {
      EXPECT_EQ(screen.ReadPixel(10 + i, y), y == rows[i] ? 4 : 0) << i << "," << y;
    }
  }

  // A line running far off both sides is cut to the screen, quickly.
  screen.DrawLine(-1e9f, 100, 1e9f, 100, 9);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(screen.ReadPixel(x, 100), 9);
  // The start lies off the screen, so cutting the line must not shift its path: the visible part
  // still has to pass through (0, 0), (1, 1) and so on down to (199, 199).
  screen.DrawLine(-20, -20, 400, 400, 2);
  for (int i = 0; i < kScreenHeight; ++i) ASSERT_EQ(screen.ReadPixel(i, i), 2) << i;
  screen.DrawLine(330, 0, 330, 199, 3);  // wholly off the screen
  screen.DrawLine(7, 7, 7, 7, 5);        // a single point
  EXPECT_EQ(screen.ReadPixel(7, 7), 5);
  // Colour 3 belongs to the line at x = 330 alone. Without clipping, its pixels would show up at x
  // = 10 of the following rows, so the whole frame is searched and not just the right edge.
  int count = 0;
  for (uint8_t p : screen.FrameBuffer()) count += p == 3;
  EXPECT_EQ(count, 0);
}

TEST_F(GraphicsScreen, BoxesFillTheirCornersInEitherOrderClipped) {
  screen.FillBox(5, 8, 2, 6, 12);
  // The scan goes one pixel beyond the box on each side, which catches a box that is one row or
  // column too large.
  for (int y = 5; y <= 9; ++y) {
    for (int x = 1; x <= 6; ++x) {
      EXPECT_EQ(screen.ReadPixel(x, y), (x >= 2 && x <= 5 && y >= 6 && y <= 8) ? 12 : 0);
    }
  }
  screen.FillBox(310, 190, 1000, 1000, 7);
  EXPECT_EQ(screen.ReadPixel(319, 199), 7);
  EXPECT_EQ(screen.ReadPixel(309, 199), 0);
}

// Boxes wider than the screen fill whole rows and nothing above or below them; a box
// clipped away entirely fills nothing.
TEST_F(GraphicsScreen, BoxesOverWholeRowsAndOffTheScreen) {
  struct Case {
    float x1, y1, x2, y2;
    int top, bottom;  // the rows filled, all of each; none when top > bottom
  };
  const Case cases[] = {
      {-5, 3, 400, 5, 3, 5},
      {319, 199, 0, 0, 0, 199},
      {0, 150, 319, 500, 150, 199},
      {-50, -20, -1, 100, 1, 0},
      {320, 0, 400, 199, 1, 0},
      {0, 200, 319, 300, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    // The cases share the fixture's screen, so the box of the case before has to be wiped first.
    screen.ClearScreen();
    screen.FillBox(c.x1, c.y1, c.x2, c.y2, 9);
    for (int y = 0; y < kScreenHeight; ++y) {
      // For the rows marked 1 to 0 no y passes this test, so the whole screen must stay 0.
      const bool filled = y >= c.top && y <= c.bottom;
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(screen.ReadPixel(x, y), filled ? 9 : 0) << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsScreen, CaptureGivesWidthBitsHeightThenTheRows) {
  for (int y = 1; y <= 2; ++y) {
    // Each colour spells its own place, tens for the row and units for the column, so a swapped or
    // shifted pixel shows in the bytes.
    for (int x = 1; x <= 3; ++x) screen.SetPixel(x, y, 10 * y + x);
  }
  const ScreenImage image = screen.CaptureImage(1, 1, 3, 2);
  // The first two bytes hold the width in bits, low byte first: 8 x 3 = 24. The next two hold the
  // height, 2, and then come the pixels row by row, one byte each.
  const std::vector<uint8_t> expected = {24, 0, 2, 0, 11, 12, 13, 21, 22, 23};
  EXPECT_EQ(image.bytes, expected);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  // Image coordinates count from 0 at the image's own corner, so (2, 1) is the screen's (3, 2).
  EXPECT_EQ(image.Pixel(2, 1), 23);

  // The corners come in reverse order here, and the image still begins at the top left of the
  // screen.
  const ScreenImage whole = screen.CaptureImage(319, 199, 0, 0);
  ASSERT_EQ(whole.bytes.size(), 4u + 64000u);
  EXPECT_EQ(whole.bytes[0], 0x00);  // 8 x 320 = 0x0A00
  EXPECT_EQ(whole.bytes[1], 0x0A);
  EXPECT_EQ(whole.bytes[2], 200);
  EXPECT_EQ(whole.bytes[3], 0);
  EXPECT_EQ(whole.Pixel(3, 2), 23);

  // Capturing refuses a box that leaves the screen where FillBox would clip it; 199.5 counts as
  // row 200 and is out.
  ExpectIllegal([&] { (void)screen.CaptureImage(-1, 0, 5, 5); }, "CaptureImage");
  ExpectIllegal([&] { (void)screen.CaptureImage(0, 0, 320, 5); }, "CaptureImage");
  ExpectIllegal([&] { (void)screen.CaptureImage(0, 0, 5, 199.5f); }, "CaptureImage");
}

TEST_F(GraphicsScreen, DrawingAnImageTwiceRestoresTheScreenExactly) {
  // Something to draw over: a white line, brown ground and a few odd colours.
  screen.DrawLine(1, 132, 250, 132, 15);
  screen.FillBox(1, 133, 250, 182, 6);
  for (int i = 0; i < 40; ++i) screen.SetPixel(i * 7 % 320, 120 + i, i * 37);
  for (int x = 0; x < 32; ++x) {
    // The image has a border of 0 and an inside of 6. XOR with 0 changes nothing, so the border
    // acts as a transparent edge.
    for (int y = 0; y < 12; ++y) screen.SetPixel(x, y, (x == 0 || x == 31 || y == 0 || y == 11) ? 0 : 6);
  }
  const ScreenImage brick = screen.CaptureImage(0, 0, 31, 11);
  screen.ClearScreen();
  screen.DrawLine(1, 132, 250, 132, 15);
  screen.FillBox(1, 133, 250, 182, 6);
  const auto before = screen.FrameBuffer();

  // At row 125 the twelve rows reach down to 136 and so cross black, the white line at 132 and the
  // brown ground below it.
  screen.DrawImageXor(100.5f, 125, brick);  // x 100 after rounding
  EXPECT_EQ(screen.ReadPixel(101, 126), 6);   // over black: brown
  EXPECT_EQ(screen.ReadPixel(101, 132), 9);   // over the white line: 15 XOR 6
  EXPECT_EQ(screen.ReadPixel(101, 134), 0);   // over brown ground: 6 XOR 6
  EXPECT_EQ(screen.ReadPixel(100, 132), 15);  // the border leaves the screen alone
  // The second drawing undoes the first, since a XOR b XOR b is a. That holds only at the same
  // rounded position and with the pixels beneath unchanged in between.
  screen.DrawImageXor(100, 125, brick);
  EXPECT_EQ(screen.FrameBuffer(), before);

  screen.DrawImageXor(320 - 32, 200 - 12, brick);  // just fits in the corner
  EXPECT_EQ(screen.ReadPixel(319 - 1, 199 - 1), 6);
  // A width of 32 from x = 289 would need column 320, so the image is refused whole and not
  // clipped.
  ExpectIllegal([&] { screen.DrawImageXor(320 - 31, 0, brick); }, "DrawImageXor");
  ExpectIllegal([&] { screen.DrawImageXor(0, 200 - 11, brick); }, "DrawImageXor");
  ExpectIllegal([&] { screen.DrawImageXor(-1, 0, brick); }, "DrawImageXor");
  ExpectIllegal([&] { screen.DrawImageXor(0, 0, ScreenImage{}); }, "DrawImageXor");
  // This header says one pixel wide and two high, but a single pixel byte follows it, so the data
  // is too short for its own size.
  ExpectIllegal([&] { screen.DrawImageXor(0, 0, ScreenImage{{8, 0, 2, 0, 1}}); },
                "DrawImageXor");
}

// Images of every shape at the screen's edges and corners, against the plain rule pixel
// by pixel; one step further out is refused and leaves the screen as it was.
TEST_F(GraphicsScreen, ImagesAtTheEdgesChangeExactlyTheirOwnPixels) {
  // The seed is fixed, so each run sees the same pixels and a failure can be repeated.
  uint32_t noise = 5;
  auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits by definition. The result is taken from bits 16 to 23
    // because the low bits of such a generator repeat after very few steps.
    noise = noise * 1103515245u + 12345u;
    return static_cast<uint8_t>(noise >> 16);
  };
  auto image_of = [&](int width, int height) {
    ScreenImage image;
    // The header is built by hand in the layout that CaptureImage uses: a width of 320 is 2560
    // bits, stored as 0x00, 0x0A.
    const int bits = 8 * width;
    image.bytes = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8),
                   static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>(height >> 8)};
    for (int k = 0; k < width * height; ++k) image.bytes.push_back(next());
    return image;
  };
  // An image fits when its rounded corner plus its size stays within 320 by 200: 312.5 becomes 312
  // and 312 + 7 fits, while 313.5 becomes 314 and 314 + 7 is 321.
  const struct {
    float x, y;
    int width, height;
    bool fits;
  } cases[] = {
      {0, 0, 7, 3, true},         {313, 197, 7, 3, true},     {0, 197, 7, 3, true},
      {313, 0, 7, 3, true},       {312.5f, 196.5f, 7, 3, true}, {0, 0, 320, 200, true},
      {0, 0, 1, 1, true},         {319, 199, 1, 1, true},     {0, 100, 320, 1, true},
      {150, 0, 1, 200, true},     {33, 17, 32, 12, true},     {313.5f, 0, 7, 3, false},
      {314, 0, 7, 3, false},      {0, 198, 7, 3, false},      {-0.6f, 0, 7, 3, false},
      {0, -1, 7, 3, false},       {1, 0, 320, 200, false},    {0, 1, 320, 200, false},
  };
  for (const auto& c : cases) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) screen.SetPixel(x, y, next());
    }
    const ScreenImage image = image_of(c.width, c.height);
    // Taken after the noise is drawn and before the image. A refused case leaves it as it is, so
    // the comparison at the end then proves that the failed call changed no pixel.
    auto expected = screen.FrameBuffer();
    if (c.fits) {
      const int left = RoundHalfEven(c.x), top = RoundHalfEven(c.y);
      for (int j = 0; j < c.height; ++j) {
        for (int i = 0; i < c.width; ++i) {
          expected[(top + j) * kScreenWidth + left + i] ^= image.Pixel(i, j);
        }
      }
      screen.DrawImageXor(c.x, c.y, image);
    } else {
      ExpectIllegal([&] { screen.DrawImageXor(c.x, c.y, image); }, "DrawImageXor");
    }
    EXPECT_EQ(screen.FrameBuffer(), expected)
        << c.width << "x" << c.height << " at " << c.x << ", " << c.y;
  }
}

// Where PrintText puts a text and leaves the cursor: a text that does not fit the rest of
// its row starts on the next one, one longer than a row wraps at column 40, and the empty
// text only ends the line. Each case on a clear screen; rows are read with trailing blanks
// cut.
TEST(PrintTextTest, WhereTheTextGoesAndTheCursorAfterIt) {
  const std::string fifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
  // The blanks of columns 1 to 34, which come before a text that starts at column 35.
  const std::string pad34(34, ' ');
  struct Case {
    int row, column;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // row, its cells
    int cursor_row, cursor_column;
  };
  // From column 35 six characters are left. The seven of " 100000" would need column 41 and move
  // down whole, while the fifty characters split into 40 and 10 over two rows.
  const Case cases[] = {
      {3, 35, "SCORE", {{3, pad34 + "SCORE"}}, 4, 1},
      // One character too many for the row: the whole text goes to the next.
      {4, 35, " 100000", {{4, ""}, {5, " 100000"}}, 6, 1},
      // Six characters fill columns 35 to 40 exactly and leave no empty row behind them.
      {4, 35, " 99999", {{4, pad34 + " 99999"}, {5, ""}}, 5, 1},
      {2, 1, fifty, {{2, fifty.substr(0, 40)}, {3, fifty.substr(40)}}, 4, 1},
      {10, 20, "", {{10, ""}}, 11, 1},
      // A long text from the middle of a row starts on the next one, then wraps.
      {12, 5, fifty, {{12, ""}, {13, fifty.substr(0, 40)}, {14, fifty.substr(40)}}, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.row << "," << c.column);
    Screen screen;
    screen.MoveCursor(static_cast<float>(c.row), static_cast<float>(c.column));
    screen.PrintText(c.text);
    for (const auto& [row, cells] : c.rows) EXPECT_EQ(RowOfCells(screen, row), cells) << row;
    EXPECT_EQ(screen.CursorRow(), c.cursor_row);
    EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
  }
}

TEST(PrintTextTest, WriteTextLeavesTheCursorAfterTheText) {
  Screen screen;
  screen.SetTextColour(20);
  screen.SetTextBackground(12);
  screen.MoveCursor(8, 3);
  // Six characters from column 3 leave the cursor at column 9. WriteText does not end the line,
  // which is how it differs from PrintText.
  screen.WriteText("Name? ");
  EXPECT_EQ(screen.CursorRow(), 8);
  EXPECT_EQ(screen.CursorColumn(), 9);
  EXPECT_EQ(CellAt(screen, 8, 3).character, 'N');
  EXPECT_EQ(CellAt(screen, 8, 3).colour, 20);
  EXPECT_EQ(CellAt(screen, 8, 3).background, 12);
  // The cell under the cursor still has the old background: a new background shows only in cells
  // written after it is set.
  EXPECT_EQ(CellAt(screen, 8, 9).background, 0);
}

TEST(PrintTextTest, EndingRowTwentyFourScrollsTheTopTwentyFourRows) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.MoveCursor(row, 1);
    // WriteText is needed here, as PrintText would end rows 24 and 25 and scroll the screen while
    // it is being filled.
    screen.WriteText("row " + std::to_string(row));
  }
  screen.SetTextBackground(12);
  screen.MoveCursor(24, 10);
  screen.PrintText("end");
  EXPECT_EQ(RowOfCells(screen, 1), "row 2");
  EXPECT_EQ(RowOfCells(screen, 22), "row 23");
  EXPECT_EQ(RowOfCells(screen, 23), "row 24   end");
  EXPECT_EQ(RowOfCells(screen, 24), "");
  EXPECT_EQ(CellAt(screen, 24, 1).background, 12);  // blank in the current colours
  EXPECT_EQ(RowOfCells(screen, 25), "row 25");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);

  // Row 25 itself stays put; ending it scrolls the rows above and leaves the cursor on 24.
  screen.MoveCursor(25, 8);
  // Row 25 reads "row 25", a blank at column 7 and the mark at column 8. This second scroll brings
  // "row 3" to the top.
  screen.PrintText("!");
  EXPECT_EQ(RowOfCells(screen, 25), "row 25 !");
  EXPECT_EQ(RowOfCells(screen, 1), "row 3");
  EXPECT_EQ(screen.CursorRow(), 24);

  // Wrapping past row 24 scrolls too.
  screen.MoveCursor(24, 38);
  // The three characters fill columns 38 to 40, and the full row ends at once, without waiting for
  // another character. The text therefore stands on row 23 afterwards.
  screen.WriteText("xyz");
  EXPECT_EQ(CellsText(screen, 23, 38, 3), "xyz");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(GraphicsScreen, TextIsDrawnInTheFontInTheTextColourOnBlack) {
  // A ground of colour 1 tells the 0 that text paints around its letters from pixels that were not
  // touched.
  screen.FillBox(0, 0, 319, 199, 1);
  screen.SetTextColour(6);
  screen.MoveCursor(3, 35);
  // The hex escape ends before Q, which is no hex digit, so the text is character 16 followed by
  // Q.
  screen.PrintText("\x10Q");
  for (int cell = 0; cell < 2; ++cell) {
    const auto& glyph = Glyph(cell == 0 ? 16 : 'Q');
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        // The highest bit of a glyph's byte is its leftmost pixel. Row 3, column 35 begins at x =
        // 8 x 34 = 272 and y = 16.
        const bool ink = glyph[j] & (0x80 >> i);
        ASSERT_EQ(screen.ReadPixel(8 * (34 + cell) + i, 16 + j), ink ? 6 : 0) << i << "," << j;
      }
    }
  }
  EXPECT_EQ(screen.ReadPixel(8 * 36, 16), 1);  // the cell after the text is untouched
  EXPECT_EQ(screen.ReadPixel(8 * 34, 15), 1);
  EXPECT_EQ(screen.CursorRow(), 4);
}

TEST_F(GraphicsScreen, ScrollingMovesPixelRowsUpAndBlanksTheLastTextRow) {
  // Each row is drawn in the colour of its own number, so a colour found later tells which row it
  // came from.
  for (int y = 0; y < kScreenHeight; ++y) screen.DrawLine(0, y, 319, y, y);
  screen.MoveCursor(24, 1);
  // The empty text only ends row 24, which makes the screen scroll by one text row of eight
  // pixels. Rows 192 to 199 are text row 25 and stay.
  screen.PrintText("");
  for (int y = 0; y < 184; ++y) ASSERT_EQ(screen.ReadPixel(100, y), y + 8) << y;
  for (int y = 184; y < 192; ++y) ASSERT_EQ(screen.ReadPixel(100, y), 0) << y;
  for (int y = 192; y < 200; ++y) ASSERT_EQ(screen.ReadPixel(100, y), y) << y;
  EXPECT_EQ(screen.CursorRow(), 24);
}

TEST_F(GraphicsScreen, EveryVisibleChangeMovesTheGeneration) {
  const ScreenImage image = screen.CaptureImage(0, 0, 1, 1);
  // The calls run in this order on one screen, and the change to text mode has to be last because
  // the pixel calls before it need the graphics screen.
  const std::function<void()> changes[] = {
      [&] { screen.SetPixel(1, 1, 1); },
      [&] { screen.StoreFrameBytes(5, &image.bytes[4], 2); },
      [&] { screen.DrawLine(0, 0, 9, 9, 2); },
      [&] { screen.FillBox(0, 0, 9, 9, 3); },
      [&] { screen.DrawImageXor(4, 4, image); },
      [&] { screen.PrintText("x"); },
      [&] { screen.WriteText("x"); },
      [&] { screen.ClearScreen(); },
      [&] { screen.ResetPalette(); },
      [&] { screen.WritePort(0x3C9, 1); },
      [&] { screen.SetScreenMode(ScreenMode::Text); },
  };
  for (const auto& change : changes) {
    const uint64_t before = screen.Generation();
    change();
    // The test asks for more, not for exactly one more, so a call may count several steps.
    EXPECT_GT(screen.Generation(), before);
  }
}

}  // namespace
}  // namespace qm
