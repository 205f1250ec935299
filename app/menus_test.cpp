// The main menu and the difficulty menu as the player sees them: the title trail, the
// lines in their colours and at their ticks, keys typed early, keys that choose nothing,
// the difficulty table, the help answer and the farewell.

#include "app/menus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/kit/frame_image.h"
#include "platform/palette.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_pc.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

// The menus' PC, with the keys of a test and a minute to run.
struct Pc : TestPc {
  // Options is static because it runs before the TestPc base exists, so it may not touch a member.
  explicit Pc(std::vector<ScriptedKey> keys = {}) : TestPc(Options(std::move(keys))) {}
  static HeadlessOptions Options(std::vector<ScriptedKey> keys) {
    HeadlessOptions options;
    options.keys = std::move(keys);
    // The menus poll until a fitting key comes. A test whose keys never choose anything is
    // therefore stopped by the host after 60 seconds instead of hanging.
    options.until = 60;
    return options;
  }
};

// The colours the menu lines draw, in print order, from a generator in its start state.
std::vector<int> MenuColours(int count) {
  // The fresh host gives the same start state as the one under test, and the main menu draws one
  // number per line and nothing else, so the two sequences match. The formula is the menu's own: a
  // draw of 0.5 gives 7.5, cut to 7, plus 1 is colour 8.
  HeadlessHost host({});
  Random random(host);
  std::vector<int> colours;
  for (int i = 0; i < count; ++i) colours.push_back(static_cast<int>(random.NextRandom() * 15) + 1);
  return colours;
}

// True when the 9x16 cell shows `ch` in `ink` on `paper`.
bool CellShows(const FrameImage& frame, int row, int column, uint8_t ch, int ink, int paper) {
  // 360 by 400 is 40 columns of 9 dots and 25 rows of 16. A picture of any other size fails here,
  // before a pixel is read.
  if (frame.width != 360 || frame.height != 400) return false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int want = TextCellDot(ch, x, y) ? ink : paper;
      // Rows and columns count from 1, so row 5, column 15 starts at x = 126, y = 64. With ink
      // equal to paper the glyph no longer matters and the cell must be one flat colour, which is
      // how the tests ask for an empty cell.
      if (frame.At(9 * (column - 1) + x, 16 * (row - 1) + y) != want) return false;
    }
  }
  return true;
}

// The cells still hold 12, so checks on TextCells compare with 12 and checks on pixels with this
// 4.
constexpr int kRed = 4;  // background 12 as the text mode shows it
const char kTitle[] = "\x10Quillenmarsh!";
// Index i stands on screen row 8 + i. The prompt must stay last: it has a colour of its own but no
// pause before it.
const std::vector<std::string> kMenuLines = {
    "What you want to do?", "1. Play the game!", "2. Tell me about the game!",
    "3. See who is the best of the best!", "4. Leave the game!", "I want to do #"};
const std::vector<std::string> kLevelLines = {"1. Wussy",       "2. Average", "3. Cool",
                                              "4. Rising fast", "5. Arrgh!",
                                              "I Will Play on Difficulty Level #"};

TEST(MainMenuTest, EntryZeroesTheGameAndDrawsTheWholeMenu) {
  // The key comes a second after the shot, so the picture is taken while the finished menu is
  // still polling.
  Pc m({{5, "4"}});
  FrameImage shown;
  m.host.ShotAt(4, [&](const FrameImage& frame) { shown = frame; });
  GameState state;
  // Every field checked below starts at something other than zero, or an entry step that skipped
  // it would pass unnoticed.
  state.BallX = 100;
  state.Score = 1284;
  state.Level = 4;
  state.LevelThreshold = 2000;
  state.FloorY = 129;
  state.BrickTable[1] = {17, 112};
  state.BrickTable[100] = {3, 4};
  state.Settings = {100, 8};

  EXPECT_EQ(MainMenu(m.pc, state), Next::Farewell);

  EXPECT_EQ(state.Score, 0);
  EXPECT_EQ(state.Level, 0);
  EXPECT_EQ(state.LevelThreshold, 0);
  EXPECT_EQ(state.FloorY, 0);
  for (const BrickSlot& slot : state.BrickTable) {
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
  }
  EXPECT_EQ(state.Settings.ThresholdStep, 0);
  EXPECT_EQ(state.Settings.ScoreRate, 0);

  EXPECT_EQ(m.pc.screen.Mode(), ScreenMode::Text);
  // Row 5: the trail of triangles in colours 1 to 14, then the title in colour 15.
  for (int c = 1; c <= 14; ++c) {
    EXPECT_EQ(m.Cell(5, c).character, 16) << "column " << c;
    EXPECT_EQ(m.Cell(5, c).colour, c) << "column " << c;
  }
  // The title is 14 characters long, so the last print fills columns 15 to 28. The fifteenth
  // character read is the blank at column 29.
  EXPECT_EQ(m.Text(5, 15, 15), std::string(kTitle) + " ");
  for (int c = 15; c <= 28; ++c) EXPECT_EQ(m.Cell(5, c).colour, 15) << "column " << c;
  // Rows 6 and 7 are the two empty prints after the title. Row 14 lies under the prompt.
  for (int row : {1, 2, 3, 4, 6, 7, 14}) EXPECT_EQ(m.Row(row), "") << "row " << row;

  const std::vector<int> colours = MenuColours(6);
  for (size_t i = 0; i < kMenuLines.size(); ++i) {
    const int row = 8 + static_cast<int>(i);
    const std::string& line = kMenuLines[i];
    // The line is padded to the full 40 columns, so stray text to the right of it fails as well.
    EXPECT_EQ(m.Text(row, 1, 40), line + std::string(40 - line.size(), ' '));
    for (int c = 1; c <= static_cast<int>(line.size()); ++c) {
      EXPECT_EQ(m.Cell(row, c).colour, colours[i]) << "row " << row << " column " << c;
    }
  }
  // The prompt is printed with a line end, so the cursor waits below the "#" and not beside it.
  EXPECT_EQ(m.pc.screen.CursorRow(), 14);
  EXPECT_EQ(m.pc.screen.CursorColumn(), 1);

  for (const TextCell& cell : m.pc.screen.TextCells()) EXPECT_EQ(cell.background, 12);
  EXPECT_EQ(shown.pixels[0], kRed);
  EXPECT_EQ(shown.palette[kRed], TextModeColours()[kRed]);
}

TEST(MainMenuTest, TheTitleSlidesOneColumnATickAndTheLinesFollowATickApart) {
  Pc m({{30, "2"}});
  // A pause waits for the one before it, so the first two prints come together and
  // each later one a tick after the one before: print k is the newest within tick k - 1.
  std::vector<FrameImage> title(16), lines(5);
  // Print 1 is never the newest in any picture, so the loop starts at 2. Print k appears at tick k
  // - 2 and is replaced at tick k - 1; the shot falls halfway, for k = 2 at half a tick.
  for (int k = 2; k <= 15; ++k) {
    m.host.ShotAt((k - 1.5) * kMenuPause, [&, k](const FrameImage& f) { title[k] = f; });
  }
  for (int j = 1; j <= 5; ++j) {
    // Fifteen pauses belong to the title and each line has one before it, so line j appears at
    // tick 14 + j. The shot comes half a tick later.
    m.host.ShotAt((14.5 + j) * kMenuPause, [&, j](const FrameImage& f) { lines[j - 1] = f; });
  }
  GameState state;
  EXPECT_EQ(MainMenu(m.pc, state), Next::Help);

  const auto& tones = m.host.Tones();
  // Fifteen title pauses and five line pauses.
  ASSERT_EQ(tones.size(), 20u);
  for (size_t k = 0; k < tones.size(); ++k) {
    EXPECT_EQ(tones[k].frequency, 0);
    EXPECT_EQ(tones[k].periods, 33u);
    EXPECT_NEAR(tones[k].start, k * kMenuPause, 1e-9) << "pause " << k + 1;
  }

  // The newest print's "!" stands at column k + 13 and nothing yet at k + 14.
  for (int k = 2; k <= 15; ++k) {
    // The "!" is the title's fourteenth character, so print 2 has it at column 15. Print 4 has the
    // background's own colour, so its cell is expected to be flat.
    EXPECT_TRUE(CellShows(title[k], 5, k + 13, '!', k, kRed)) << "print " << k;
    EXPECT_TRUE(CellShows(title[k], 5, k + 14, ' ', kRed, kRed)) << "print " << k;
    // The column just left behind must keep the triangle of the print before, in that print's
    // colour.
    EXPECT_TRUE(CellShows(title[k], 5, k - 1, 16, k - 1, kRed)) << "print " << k;
    EXPECT_TRUE(CellShows(title[k], 8, 1, ' ', kRed, kRed)) << "print " << k;
  }
  const std::vector<int> colours = MenuColours(6);
  for (int j = 1; j <= 5; ++j) {
    const int row = 7 + j;
    EXPECT_TRUE(CellShows(lines[j - 1], row, 1, kMenuLines[j - 1][0], colours[j - 1], kRed))
        << "line " << j;
    // The last choice line and the prompt come out together, without a pause between.
    const bool prompt_too = j == 5;
    EXPECT_EQ(CellShows(lines[j - 1], row + 1, 1, ' ', kRed, kRed), !prompt_too) << "line " << j;
  }
}

TEST(MainMenuTest, EachChoiceKeyLeadsToItsScreen) {
  struct Case {
    const char* key;
    Next want;
  };
  for (const Case& c : {Case{"1", Next::DifficultyMenu}, Case{"2", Next::Help},
                        Case{"3", Next::AwardScreen}, Case{"4", Next::Farewell}}) {
    // Each case needs its own PC, since the key is used up and the clock has moved on.
    Pc m({{3, c.key}});
    GameState state;
    EXPECT_EQ(MainMenu(m.pc, state), c.want) << c.key;
  }
}

TEST(MainMenuTest, AKeyTypedWhileTheMenuDrawsIsTakenWhenTheDrawingEnds) {
  Pc m({{0.3, "1"}});
  GameState state;
  EXPECT_EQ(MainMenu(m.pc, state), Next::DifficultyMenu);
  // Nothing is polled during the drawing, so the key waits in the queue. The first of the 20
  // pauses has no earlier tone to wait for, which leaves 19 ticks.
  EXPECT_GE(m.host.Now(), 19 * kMenuPause);
  EXPECT_LT(m.host.Now(), 19 * kMenuPause + 0.001);
  EXPECT_EQ(m.Row(14), "") << "the choice is not echoed";
}

TEST(MainMenuTest, KeysThatChooseNothingAreDroppedWithoutARedraw) {
  // The reference run. Both PCs start with a fresh generator, so the line colours agree and the
  // screens can be compared cell by cell.
  Pc plain({{3, "2"}});
  GameState state;
  ASSERT_EQ(MainMenu(plain.pc, state), Next::Help);

  // The "x" arrives during the drawing, the others in the choice loop. The menu compares the whole
  // string, so a two-character key ending in "1" is not a "1".
  Pc m({{0.2, "x"},
        {1.5, "5"},
        {1.6, "0"},
        {1.7, key::Extended(key::kF1)},
        {1.8, key::Extended(key::kLeft)},
        {1.9, std::string{'\0', '1'}},
        {2.0, {static_cast<char>(key::kEnter)}},
        {3, "2"}});
  EXPECT_EQ(MainMenu(m.pc, state), Next::Help);
  EXPECT_GE(m.host.Now(), 3);
  // A redraw would have added 20 more pauses.
  EXPECT_EQ(m.host.Tones().size(), 20u);
  for (size_t i = 0; i < m.pc.screen.TextCells().size(); ++i) {
    const TextCell& got = m.pc.screen.TextCells()[i];
    const TextCell& want = plain.pc.screen.TextCells()[i];
    EXPECT_TRUE(got.character == want.character && got.colour == want.colour &&
                got.background == want.background)
        << "row " << i / kTextColumns + 1 << " column " << i % kTextColumns + 1;
  }
}

TEST(DifficultyMenuTest, LevelsAppearATickApartAndAnEarlyThreeStartsLevelThree) {
  // The levels appear at ticks 20 to 24, so the "3" at 21.5 is typed between the second and the
  // third. It is taken only after the prompt, at tick 24.
  Pc m({{0.3, "1"}, {21.5 * kMenuPause, "3"}});
  GameState state;
  ASSERT_EQ(MainMenu(m.pc, state), Next::DifficultyMenu);
  const int colour = m.Cell(13, 1).colour;  // what the prompt of the main menu drew

  EXPECT_EQ(DifficultyMenu(m.pc, state), Next::Game);
  EXPECT_GE(m.host.Now(), 24 * kMenuPause);
  EXPECT_LT(m.host.Now(), 24 * kMenuPause + 0.001);
  EXPECT_EQ(state.Settings.ThresholdStep, 500);
  EXPECT_EQ(state.Settings.ScoreRate, 3);

  const auto& tones = m.host.Tones();
  ASSERT_EQ(tones.size(), 25u);
  for (size_t k = 20; k < tones.size(); ++k) {
    EXPECT_EQ(tones[k].periods, 33u);
    EXPECT_NEAR(tones[k].start, k * kMenuPause, 1e-9);
  }
  // The menu's opening empty print uses up row 14, so the six lines fill rows 15 to 20.
  EXPECT_EQ(m.Row(14), "");
  for (size_t i = 0; i < kLevelLines.size(); ++i) {
    const int row = 15 + static_cast<int>(i);
    const std::string& line = kLevelLines[i];
    EXPECT_EQ(m.Text(row, 1, 40), line + std::string(40 - line.size(), ' '));
    EXPECT_EQ(m.Cell(row, 1).colour, colour) << "row " << row;
  }
  EXPECT_EQ(m.Row(21), "");
}

TEST(DifficultyMenuTest, OnlyOneToFiveChoose) {
  // "0" and "6" are the neighbours of the valid range. The two-character keys fail the length test
  // before the table is searched.
  Pc m({{0.3, "1"},
        {3, "0"},
        {3.1, "6"},
        {3.2, "!"},
        {3.3, key::Extended(key::kF1)},
        {3.4, std::string{'\0', '4'}},
        {4, "5"}});
  GameState state;
  ASSERT_EQ(MainMenu(m.pc, state), Next::DifficultyMenu);
  EXPECT_EQ(DifficultyMenu(m.pc, state), Next::Game);
  // Had an earlier key chosen a level, the clock would still be short of 4.
  EXPECT_GE(m.host.Now(), 4);
  EXPECT_EQ(state.Settings.ThresholdStep, 100);
  EXPECT_EQ(state.Settings.ScoreRate, 8);
  EXPECT_EQ(m.Row(21), "");
}

TEST(DifficultyMenuTest, TheTable) {
  struct Case {
    char key;
    float step, rate;
  };
  for (const Case& c : {Case{'1', 1000, 0}, Case{'2', 750, 0}, Case{'3', 500, 3},
                        Case{'4', 250, 5}, Case{'5', 100, 8}}) {
    // The settings must be new for each case because the rate is added: level 4 after level 3 on
    // the same object would give 3 + 5 = 8, not 5.
    GameSettings settings;
    EXPECT_TRUE(ApplyDifficulty(c.key, settings)) << c.key;
    EXPECT_EQ(settings.ThresholdStep, c.step) << c.key;
    EXPECT_EQ(settings.ScoreRate, c.rate) << c.key;
  }
  for (char other : {'0', '6', 'a', ' ', '\0'}) {
    GameSettings settings{7, 2};
    // Printed as a number, since '\0' has no visible form.
    EXPECT_FALSE(ApplyDifficulty(other, settings)) << int{other};
    EXPECT_EQ(settings.ThresholdStep, 7);
    EXPECT_EQ(settings.ScoreRate, 2);
  }
}

TEST(DifficultyMenuTest, AnEarlierGamesLevelDoesNotCarryOver) {
  Pc m({{0.3, "1"}, {3, "4"}});
  GameState state;
  state.Settings = {100, 8};  // left by a game on level 5
  // The entry step is what clears the old rate. Without it level 4 would end with 8 + 5 = 13.
  ASSERT_EQ(MainMenu(m.pc, state), Next::DifficultyMenu);
  ASSERT_EQ(DifficultyMenu(m.pc, state), Next::Game);
  EXPECT_EQ(state.Settings.ThresholdStep, 250);
  EXPECT_EQ(state.Settings.ScoreRate, 5);
}

TEST(HelpTextTest, TheAnswerComesInTwoLinesATickApartAndOneKeyEndsIt) {
  // Two keys arrive at the same moment, to show that the help answer takes one and leaves the
  // other queued.
  Pc m({{0.3, "2"}, {3, "x"}, {3, "y"}});
  FrameImage before_pause, after_pause;
  // The first line appears at tick 19 and the second at tick 20, so this shot falls between them.
  m.host.ShotAt(19.5 * kMenuPause, [&](const FrameImage& f) { before_pause = f; });
  m.host.ShotAt(2, [&](const FrameImage& f) { after_pause = f; });
  GameState state;
  ASSERT_EQ(MainMenu(m.pc, state), Next::Help);
  const int colour = m.Cell(13, 1).colour;

  EXPECT_EQ(HelpText(m.pc), Next::MainMenu);
  EXPECT_GE(m.host.Now(), 3);
  EXPECT_EQ(m.pc.keyboard.Queued(), 1u);
  EXPECT_EQ(m.pc.keyboard.PollKey(), "y");

  EXPECT_EQ(m.Row(14), "");
  EXPECT_EQ(m.Text(15, 1, 23), "That's what the readme ");
  EXPECT_EQ(m.Text(16, 1, 13), "is for dolt! ");
  EXPECT_EQ(m.Cell(15, 1).colour, colour);
  EXPECT_EQ(m.Cell(16, 1).colour, colour);
  ASSERT_EQ(m.host.Tones().size(), 21u);
  EXPECT_TRUE(CellShows(before_pause, 15, 1, 'T', colour, kRed));
  EXPECT_TRUE(CellShows(before_pause, 16, 1, ' ', kRed, kRed));
  EXPECT_TRUE(CellShows(after_pause, 16, 1, 'i', colour, kRed));
}

TEST(FarewellTest, TaTaThenAKeyThenAClearScreenAndStatusZero) {
  Pc m({{0.3, "4"}, {3, "x"}});
  FrameImage waiting;
  // The text must be caught before the key at 3 seconds, because the screen is cleared before the
  // program ends.
  m.host.ShotAt(2, [&](const FrameImage& f) { waiting = f; });
  GameState state;
  ASSERT_EQ(MainMenu(m.pc, state), Next::Farewell);
  const int colour = m.Cell(13, 1).colour;
  try {
    Farewell(m.pc);
    // Reached only if the farewell returns instead of throwing ProgramEnd.
    FAIL() << "the farewell came back";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_GE(m.host.Now(), 3);
  const std::string said = "Ta ta!";
  for (int c = 1; c <= static_cast<int>(said.size()); ++c) {
    EXPECT_TRUE(CellShows(waiting, 15, c, said[c - 1], colour, kRed)) << "column " << c;
  }
  EXPECT_TRUE(CellShows(waiting, 14, 1, ' ', kRed, kRed));
  for (const TextCell& cell : m.pc.screen.TextCells()) EXPECT_EQ(cell.character, ' ');
}

}  // namespace
}  // namespace qm
