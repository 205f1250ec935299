// A best score kept across the whole program: a game that beats the stored one, the name
// typed on the game-over screen, the record in BrickDat.brk and on the award screen. A
// record file the player may only read is one of the states of record_file_faults_test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "records/high_score.h"
#include "tests/support/key_script.h"
#include "tests/support/run_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// A directory whose record is Bob's 3, and when the game with no keys ends in it.
struct RecordsScenarioTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(WriteWholeFile(path, kBob));
    t = GameOverTuneStart({.directory = dir.Path(), .keys = kFastestGame, .until = 1200});
    ASSERT_GT(t, 4);
  }

  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  double t = 0;
};

// A score text past the largest number the game has ends no game: the record stands,
// unbeaten, and the game goes on to its question.
TEST_F(RecordsScenarioTest, AStoredScorePastAnyNumberStandsAndEndsNoGame) {
  for (const char* score_text : {" 1E+39    ", " 1D99     ", " 3.5E+38  "}) {
    const std::string kept = "Bob" + std::string(12, ' ') + score_text;
    ASSERT_TRUE(WriteWholeFile(path, kept));
    ScriptOptions options;
    options.directory = dir.Path();
    options.keys = kFastestGame + At(t + 2, "x") + At(t + 5, "x") + At(t + 6, "n");
    options.shots = {t + 4};
    options.until = t + 60;
    const ScriptRun run = RunScript(options);
    ASSERT_TRUE(run.result.ended) << score_text;
    EXPECT_EQ(run.result.status, 0) << score_text;
    EXPECT_NEAR(run.result.time, t + 6, 1e-3) << score_text;
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(RowText(run.shots[0], 8), "") << score_text;
    EXPECT_TRUE(TraceEvents(run.trace, "write").empty()) << score_text;
    EXPECT_EQ(ReadWholeFile(path), kept) << score_text;
  }
}

// Two games in one folder: while the first one's player types the name, a second game
// is played to its end and writes its record. The first writes only a score that still
// beats it, and says so in the congratulation's place when it does not.
TEST_F(RecordsScenarioTest, OfTwoGamesAtOnceTheHigherScoreIsKept) {
  // With no key every level ends at the same moment, the fourth with 315, the fifth 580.
  const std::string level_four = "0.1:Space 3:1 4:4";
  struct Case {
    const char* label;
    std::string first;   // the game held at its name
    std::string second;  // the game played meanwhile
    const char* first_says;
    const char* kept;  // score text of the record at the end
  };
  const std::vector<Case> cases = {
      {"TheSecondScoresMore", level_four, kFastestGame, "Too late! Someone beat it meanwhile!",
       " 580"},
      {"TheSecondScoresLess", kFastestGame, level_four, "Congratulations!", " 580"},
      {"TheSecondScoresTheSame", kFastestGame, kFastestGame,
       "Too late! Someone beat it meanwhile!", " 580"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(path, kBob));
    ScriptRun second;
    ScriptOptions first;
    first.directory = dir.Path();
    first.keys = c.first + NameTheBestScore(t);
    first.shots = {t + 6};
    first.until = t + 60;
    // After the name's letter, before its Enter.
    first.meanwhile = {{t + 4.25, [&] {
                          second = RunScript({.directory = dir.Path(),
                                              .keys = c.second + NameTheBestScore(t),
                                              .until = t + 60});
                        }}};
    const ScriptRun run = RunScript(first);
    ASSERT_TRUE(run.result.ended) << c.label;
    EXPECT_EQ(run.result.status, 0) << c.label;
    EXPECT_EQ(second.result.status, 0) << c.label;
    ASSERT_EQ(TraceEvents(second.trace, "write").size(), 1u) << c.label;
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(RowText(run.shots[0], 10), "A") << c.label;
    EXPECT_EQ(RowText(run.shots[0], 11), c.first_says) << c.label;
    const bool first_wrote = std::string(c.first_says) == "Congratulations!";
    EXPECT_EQ(TraceEvents(run.trace, "write").size(), first_wrote ? 1u : 0u) << c.label;
    std::string kept = std::string("A") + std::string(14, ' ') + c.kept;
    kept.resize(25, ' ');
    EXPECT_EQ(ReadWholeFile(path), kept) << c.label;
  }
}

TEST_F(RecordsScenarioTest, ABeatenScoreIsKeptAndShownOnTheAwardScreen) {
  // The fixture's dry run never reaches the check, so the record is as it was.
  ASSERT_EQ(ReadWholeFile(path), kBob);

  ScriptOptions options;
  options.directory = dir.Path();
  options.keys = kFastestGame + At(t + 2, "x") + At(t + 4, "A") + At(t + 4.5, "n") +
                 At(t + 5, "n") + At(t + 5.5, "Enter") + At(t + 7, "x") + At(t + 8, "y") +
                 At(t + 10, "3") + At(t + 12, "x") + At(t + 14, "4") + At(t + 15, "x");
  options.shots = {t + 3.5, t + 6, t + 11};
  options.until = t + 60;
  const ScriptRun run = RunScript(options);
  ASSERT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.shots.size(), 3u);

  // The score the game-over screen slid in is the one to keep.
  const FrameImage& asked = run.shots[0];
  const std::string score_line = RowText(asked, 7);
  ASSERT_EQ(score_line.substr(0, 13), std::string(13, '\x10'));
  const std::string score_text = score_line.substr(13);
  ASSERT_GT(TextToNumber(score_text), 3) << score_line;
  EXPECT_EQ(RowText(asked, 8), "You have gotten a high score!");
  EXPECT_EQ(RowText(asked, 9), "Please enter your name!");
  EXPECT_EQ(RowText(asked, 10), "_");

  const FrameImage& done = run.shots[1];
  EXPECT_EQ(RowText(done, 10), "Ann");
  EXPECT_EQ(RowText(done, 11), "Congratulations!");
  EXPECT_EQ(TextColourAt(done, 11, 1), 15);

  std::string record = std::string("Ann") + std::string(12, ' ') + score_text;
  record.resize(25, ' ');
  const std::vector<std::string> writes = TraceEvents(run.trace, "write");
  ASSERT_EQ(writes.size(), 1u);
  std::istringstream fields(writes[0]);
  std::string time, kind, name, position, hex;
  fields >> time >> kind >> name >> position >> hex;
  EXPECT_EQ(name, kHighScoreFileName);
  EXPECT_EQ(position, "1");
  EXPECT_EQ(FromHex(hex), record);
  EXPECT_EQ(ReadWholeFile(path), record);

  const FrameImage& award = run.shots[2];
  const std::string stars = RowText(award, 2);
  EXPECT_FALSE(RowText(award, 1).empty());
  EXPECT_FALSE(stars.empty());
  EXPECT_EQ(stars.find_first_not_of('*'), std::string::npos) << stars;
  EXPECT_EQ(RowText(award, 3), "");
  EXPECT_EQ(RowText(award, 4), record.substr(0, record.find_last_not_of(' ') + 1));
  EXPECT_EQ(RowText(award, 5), "");
}

}  // namespace
}  // namespace qm
