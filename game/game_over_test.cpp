// The game-over sequence on the virtual-time host: "OH NO!" and the tune, the key, the
// sliding lines and their silent tones, the high-score check between them and the key
// wait, the file closed, and the play-again question.
#include "game/game_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/game_test_support.h"
#include "platform/keyboard.h"
#include "records/high_score.h"
#include "tests/support/temp_dir.h"

namespace qm::test {
namespace {

// Runs the two calls that follow a lost game on a host whose time is virtual and whose keys are
// either scripted with a time or queued beforehand. ShowGameOver returns only after its last key
// wait, so the screens in between are caught by shots registered before the call, while the tones,
// the file and the key queue are checked afterwards. The play-again tests queue or script keys for
// AskPlayAgain and look at what it left unread. The program's end arrives there as a ProgramEnd
// exception.
const std::string kMark(1, '\x10');

// The row of marks a slide leaves: with a last column of 9, columns 1 to 8 keep the trail and
// column 9 holds the text's own mark, so nine in all.
std::string Marks(int n) { return std::string(static_cast<size_t>(n), '\x10'); }

struct GameOverCase {
  const char* name;
  float score;
  // No value means that no file exists at the start; the sequence is still expected to leave one,
  // empty when the score sets no record.
  std::optional<std::string> stored;  // BrickDat.brk before the game ended
  int colour;                          // the text colour the game left
  bool key_queued;                     // a key pressed during the game, still waiting
  std::vector<ScriptedKey> keys;
  std::string final_line;  // row 7 after the slides
  std::string record;      // BrickDat.brk afterwards
};

TEST(GameOverTest, SequenceFromOhNoToTheClearedScreen) {
  // A record is the name padded to 15 characters, then the number text, with its leading blank,
  // padded to 10.
  const std::string ann_5000 = "Ann            " + std::string(" 5000     ");
  // The key at 2.0 ends the wait after the tune and the one at 5.0 the wait before the last clear;
  // keys between them answer the high-score check.
  const std::vector<GameOverCase> cases = {
      {"score 0, no file", 0, std::nullopt, kWhite, false,
       {{2.0, "x"}, {5.0, "x"}}, Marks(13) + " 0", ""},
      {"below the record, after a scolding", 1284, ann_5000, kBrown, false,
       {{2.0, "x"}, {5.0, "x"}}, Marks(13) + " 1284", ann_5000},
      {"a key still queued from the game", 0, std::nullopt, kWhite, true,
       {{5.0, "x"}}, Marks(13) + " 0", ""},
      {"a new record", 1284, std::nullopt, kBrown, false,
       {{2.0, "x"}, {3.0, "B"}, {3.1, "o"}, {3.2, "b"}, {3.3, std::string(1, key::kEnter)},
        {5.0, "x"}},
       Marks(13) + " 1284", "Bob            " + std::string(" 1284     ")},
  };
  for (const GameOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.File(kHighScoreFileName);
    if (c.stored) {
      ASSERT_TRUE(WriteWholeFile(file, *c.stored));
    }
    HeadlessOptions options;
    options.directory = dir.Path();
    options.keys = c.keys;
    TestGame g(options);
    DrawPlayfield(g.pc);
    g.DrawBall(100, 119);
    g.pc.screen.SetTextColour(static_cast<float>(c.colour));
    if (c.key_queued) g.Type("q");

    std::optional<Pixels> oh_no, slid;
    bool file_open_during_the_wait = false;
    // At 1.0 the tune is over and the first scripted key has not come yet.
    g.host.ShotAt(1.0, [&](const FrameImage& shot) { oh_no = GraphicsPixels(shot); });
    // At 4.9 the name has been typed and the sequence stands in its last wait, just before the key
    // at 5.0.
    g.host.ShotAt(4.9, [&](const FrameImage& shot) {
      slid = GraphicsPixels(shot);
      file_open_during_the_wait = g.pc.files.IsOpen(1);
    });
    ShowGameOver(g.pc, c.score);

    // A queued key ends the first wait at once, so "OH NO!" may already be cleared when the first
    // shot is taken.
    if (!c.key_queued) {
      ASSERT_TRUE(oh_no);
      EXPECT_EQ(ScreenText(*oh_no, 10, 14, 8), " OH NO! ");
      EXPECT_EQ(CellColour(*oh_no, 10, 15), c.colour);
      EXPECT_EQ(PixelAt(*oh_no, 10, 132), kWhite) << "over the playfield as the game left it";
    }
    ASSERT_TRUE(slid);
    EXPECT_EQ(ScreenText(*slid, 5, 1, 20), Marks(9).append("Game Over! "));
    EXPECT_EQ(ScreenText(*slid, 6, 1, 23), Marks(11).append("Final Score "));
    EXPECT_EQ(ScreenText(*slid, 7, 1, static_cast<int>(c.final_line.size()) + 1),
              c.final_line + " ");
    EXPECT_EQ(CellColour(*slid, 5, 1), c.colour);
    // Column 15 is the first digit: 13 marks, then the blank that the number text starts with.
    EXPECT_EQ(CellColour(*slid, 7, 15), c.colour);
    EXPECT_EQ(ScreenText(*slid, 10, 14, 8), std::string(8, ' ')) << "cleared after the key";
    EXPECT_TRUE(file_open_during_the_wait);

    EXPECT_EQ(g.Screen(), Pixels{});
    EXPECT_EQ(g.pc.screen.CursorRow(), 1);
    EXPECT_FALSE(g.pc.files.IsOpen(1));
    ASSERT_TRUE(FileExists(file));
    EXPECT_EQ(ReadWholeFile(file), c.record);
    // Each wait took exactly its own key; a leftover would go on to the play-again question.
    EXPECT_EQ(g.pc.keyboard.Queued(), 0u);
  }
}

TEST(GameOverTest, TuneThenSlidingLinesPacedBySilentTones) {
  for (const bool key_queued : {false, true}) {
    SCOPED_TRACE(key_queued ? "key queued" : "key at 2 s");
    TempDir dir;
    HeadlessOptions options;
    options.directory = dir.Path();
    options.keys = {{2.0, "x"}, {5.0, "x"}};
    // With "q" ending the first wait, the key at 2.0 would end the last one, so only the later key
    // stays.
    if (key_queued) options.keys.erase(options.keys.begin());
    TestGame g(options);
    if (key_queued) g.Type("q");
    ShowGameOver(g.pc, 0);

    const std::vector<Tone>& tones = g.host.Tones();
    std::vector<int> notes;
    size_t last_note = 0;
    for (size_t i = 0; i < tones.size(); ++i) {
      if (tones[i].frequency != 0) {
        notes.push_back(tones[i].frequency);
        last_note = i;
      }
    }
    // The tune's G# G G- D# D D- in hertz; G- sounds as F sharp, 370, and D- as C sharp, 277.
    EXPECT_EQ(notes, (std::vector<int>{415, 392, 370, 311, 294, 277}));
    // What comes after the tune's last note and its silent end: the slides.
    std::vector<uint32_t> slides;
    double first_slide_start = 0;
    for (size_t i = last_note + 2; i < tones.size(); ++i) {
      if (slides.empty()) first_slide_start = tones[i].start;
      slides.push_back(tones[i].periods);
    }
    // Nine steps for "Game Over!", the one long pause, then 11 + 13 = 24 steps for the other two
    // lines. A score of 0 must add no tone after them.
    std::vector<uint32_t> expected(9, 6);
    expected.push_back(132);
    expected.insert(expected.end(), 24, 6);
    EXPECT_EQ(slides, expected);
    const double tune_end = tones[last_note + 1].end;
    if (key_queued) {
      EXPECT_NEAR(first_slide_start, tune_end, 0.001) << "the queued key ended the wait";
    } else {
      EXPECT_NEAR(first_slide_start, 2.0, 0.001);
    }
  }
}

// Whether the sprites' list would be read again from its first value: a copy of it reads
// the whole list as a fresh one does.
bool SpritesRewound(SpriteData sprites) {
  SpriteData fresh;
  // A list read to its end throws on the first read, and one read in part differs somewhere or
  // runs out early; both count as not rewound.
  try {
    for (size_t i = 0; i < SpriteData::kSize; ++i) {
      if (sprites.Read() != fresh.Read()) return false;
    }
  } catch (const PlatformError&) {
    return false;
  }
  return true;
}

TEST(PlayAgainTest, YesInEitherCaseRewindsTheSpritesAndReturns) {
  // Answers are compared as whole strings after lower-casing, so "N?" becomes "n?" and does not
  // end the program, and the extended key built from 'y' is no yes.
  const std::vector<std::vector<std::string>> answers = {
      {"y"}, {"Y"}, {"q", key::Extended(key::kLeft), "", "N?", "Y"},
      {key::Extended('y'), "1", "y"},
  };
  for (const auto& keys : answers) {
    SCOPED_TRACE(keys.back());
    TestGame g;
    // The list must start out read, or the check after the answer would pass without any rewind.
    ASSERT_FALSE(SpritesRewound(g.session.Sprites));
    for (const std::string& key : keys) {
      if (!key.empty()) g.Type(key);
    }
    g.Type("n");  // left for the menu
    AskPlayAgain(g.pc, g.session);
    EXPECT_TRUE(SpritesRewound(g.session.Sprites));
    EXPECT_EQ(g.pc.keyboard.Queued(), 1u);
    EXPECT_EQ(ScreenText(g.Screen(), 1, 1, 33), "Do you want to play again? (Y/N) ");
    EXPECT_EQ(CellColour(g.Screen(), 1, 1), kWhite);
  }
}

TEST(PlayAgainTest, NoInEitherCaseEndsTheProgramWithStatus0) {
  for (const char* answer : {"n", "N"}) {
    SCOPED_TRACE(answer);
    TestGame g;
    g.pc.screen.SetTextColour(kBrown);
    g.Type("x");
    g.Type(answer);
    g.Type("y");
    // Stays empty if AskPlayAgain returns instead of ending the program, which then fails the
    // comparison with 0.
    std::optional<int> status;
    try {
      AskPlayAgain(g.pc, g.session);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.pc.keyboard.Queued(), 1u) << "nothing read after the answer";
    EXPECT_FALSE(SpritesRewound(g.session.Sprites));
  }
}

TEST(PlayAgainTest, QuestionWaitsThroughOtherKeys) {
  HeadlessOptions options;
  options.keys = {{1.0, "x"}, {2.0, "Left"}, {3.0, "Y"}};
  options.keys[1].key_text = key::Extended(key::kLeft);
  TestGame g(options);
  g.pc.screen.SetTextColour(kBrown);
  AskPlayAgain(g.pc, g.session);
  // The keys at 1.0 and 2.0 are dropped, so the call cannot return before the "Y" at 3.0.
  EXPECT_GE(g.host.Now(), 3.0);
  EXPECT_EQ(CellColour(g.Screen(), 1, 1), kBrown) << "in the colour the game left";
}

}  // namespace
}  // namespace qm::test
