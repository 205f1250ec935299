// Whole games through the program on the virtual-time host: a game on each difficulty
// with no key, ended by its own rules, paced by its silent tones, its score on the
// game-over screen and in the record; playing again; keys a game does not know.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "records/high_score.h"
#include "tests/support/game_test_support.h"
#include "tests/support/key_script.h"
#include "tests/support/run_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

constexpr double kGameStart = 4;  // the difficulty key of Start()

const std::string kMarks(13, '\x10');

// The title's key, then "1" in the main menu and the difficulty.
std::string Start(int difficulty) {
  return "0.1:Space 3:1 " + std::to_string(static_cast<int>(kGameStart)) + ":" +
         std::to_string(difficulty);
}

// A run that stops where the script's last game waits after its tune.
ScriptRun DryRun(const std::string& keys, double until) {
  ScriptOptions options;
  options.keys = keys;
  options.until = until;
  return RunScript(options);
}

// The ball's top-left corner in a shot: its top light-red row is the sprite's third, and
// its leftmost light-red pixel the sprite's fifth column.
struct Spot {
  int x = 0;
  int y = 0;
};
std::optional<Spot> FindBall(const FrameImage& image) {
  for (int y = 0; y < 132; ++y) {
    for (int x = 2; x < 250; ++x) {
      if (PixelAt(image.pixels, x, y) == 12) return Spot{x - 4, y - 2};
    }
  }
  return std::nullopt;
}

struct Difficulty {
  int key;
  float threshold_step;
  float score_rate;
};
constexpr Difficulty kDifficulties[] = {
    {1, 1000, 0}, {2, 750, 0}, {3, 500, 3}, {4, 250, 5}, {5, 100, 8},
};

TEST(GameScenarioTest, AGameOnEachDifficultyWithNoKeyEndsByTheGamesRules) {
  for (const Difficulty& d : kDifficulties) {
    SCOPED_TRACE(testing::Message() << "difficulty " << d.key);
    const ScriptRun dry = DryRun(Start(d.key), 600);
    const std::vector<Tone> frames = FrameTones(dry.tones);
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(TuneStarts(dry.tones).size(), 1u);
    const double t = TuneStarts(dry.tones)[0];

    TempDir dir;
    const bool earns = d.score_rate > 0;
    ScriptOptions options;
    options.directory = dir.Path();
    options.keys = Start(d.key) + At(t + 2, "x") +
                   (earns ? At(t + 4, "Q") + At(t + 4.5, "Enter") : "") + At(t + 7, "x") +
                   At(t + 9, "n");
    for (const Tone& frame : frames) options.shots.push_back((frame.start + frame.end) / 2);
    options.shots.push_back(t + 1);
    options.shots.push_back(t + 6);
    options.shots.push_back(t + 8);
    options.until = t + 60;
    const ScriptRun run = RunScript(options);
    ASSERT_TRUE(run.result.ended);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_NEAR(run.result.time, t + 9, 0.01) << "\"n\" ends the program at once";
    ASSERT_EQ(run.shots.size(), frames.size() + 3);

    // Every frame starts 16 timer periods, 27.46 ms, after the one before; the tune
    // waits for the last one.
    const std::vector<Tone> played = FrameTones(run.tones);
    ASSERT_EQ(played.size(), frames.size());
    EXPECT_GE(played.front().start, kGameStart);
    for (size_t i = 1; i < played.size(); ++i) {
      ASSERT_NEAR(played[i].start - played[i - 1].start, kFramePeriods / kTimerHz, 1e-9) << i;
    }
    EXPECT_NEAR(kFramePeriods / kTimerHz, 0.02746, 0.00001);
    EXPECT_NEAR(t, played.back().end, 1e-9);

    // Follow the ball from frame to frame: with no key it only falls or is carried, a
    // row a frame, and the score grows by the falls and the level-ups.
    Spot ball{100, 10};
    float score = 0;
    float threshold = 500;
    int level_ups = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      const std::optional<Spot> now = FindBall(run.shots[k]);
      ASSERT_TRUE(now) << "frame " << k + 1;
      EXPECT_EQ(now->x, 100) << "frame " << k + 1;
      const int moved = now->y - ball.y;
      if (score > threshold) {
        threshold += d.threshold_step;
        score += d.score_rate * 5;
        ++level_ups;
      }
      if (k + 1 < frames.size()) {
        ASSERT_TRUE(moved == 1 || moved == -1) << "frame " << k + 1 << " moved " << moved;
      } else {
        ASSERT_EQ(moved, 0) << "the last frame leaves the ball where it was";
      }
      if (moved == 1) score = std::floor(score + d.score_rate * 1.5f);
      ball = *now;
    }
    const FrameImage& oh_no = run.shots[frames.size()];
    bool white_below = false;
    for (int c = 0; c <= 12; ++c) {
      white_below |= PixelAt(oh_no.pixels, ball.x + c, ball.y + 13) == 15;
    }
    EXPECT_TRUE(ball.y <= 5 || white_below) << "ended at row " << ball.y;
    EXPECT_EQ(TextAt(oh_no, 10, 15, 6), "OH NO!");
    int floor_lines = 0;
    for (int y = 100; y <= 132; ++y) floor_lines += PixelAt(oh_no.pixels, 3, y) == 15;
    EXPECT_EQ(floor_lines, 1 + level_ups);

    const std::string score_text = NumberToText(score);
    const FrameImage& slid = run.shots[frames.size() + 1];
    EXPECT_EQ(RowText(slid, 5), std::string(9, '\x10') + "Game Over!");
    EXPECT_EQ(RowText(slid, 6), std::string(11, '\x10') + "Final Score");
    EXPECT_EQ(RowText(slid, 7), kMarks + score_text);
    EXPECT_EQ(RowText(run.shots[frames.size() + 2], 1), "Do you want to play again? (Y/N)");

    const std::string record = ReadWholeFile(dir.File(kHighScoreFileName));
    if (earns) {
      EXPECT_GT(score, 0);
      std::string expected = "Q" + std::string(14, ' ') + score_text;
      expected.resize(25, ' ');
      EXPECT_EQ(record, expected);
    } else {
      EXPECT_EQ(score, 0);
      EXPECT_EQ(RowText(slid, 8), "") << "no high score asked for";
      EXPECT_EQ(record, "");
    }
  }
}

// The first frame of a game, as the set-up and one fall leave it.
void ExpectFirstFrame(const FrameImage& image) {
  const std::optional<Spot> ball = FindBall(image);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->x, 100);
  EXPECT_EQ(ball->y, 11);
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      const char mark = test::kBallPicture[j][i];
      EXPECT_EQ(PixelAt(image.pixels, 100 + i, 11 + j), mark == 'r' ? 4 : mark == 'L' ? 12 : 0)
          << i << "," << j;
    }
  }
  // Ten bricks one row up from 112: every column of their band is blank or a 10-row core
  // between blank rows.
  int brown_columns = 0;
  for (int x = 2; x < 250; ++x) {
    EXPECT_EQ(PixelAt(image.pixels, x, 111), 0) << x;
    EXPECT_EQ(PixelAt(image.pixels, x, 122), 0) << x;
    const int core = PixelAt(image.pixels, x, 112);
    for (int y = 113; y <= 121; ++y) EXPECT_EQ(PixelAt(image.pixels, x, y), core) << x << "," << y;
    brown_columns += core == 6;
  }
  EXPECT_GE(brown_columns, 30);
  EXPECT_EQ(TextAt(image, 3, 35, 5), "SCORE");
  EXPECT_EQ(TextAt(image, 5, 35, 5), "LEVEL");
}

TEST(GameScenarioTest, PlayingAgainTwiceGivesTheSameSpritesAndNEndsWithStatus0) {
  // Each game's answer "Y" or "y" leads through the menus to the next game, which starts
  // with its difficulty key 4 s after the answer.
  std::string keys = Start(1);
  std::vector<double> game_starts = {kGameStart};
  const std::vector<std::string> answers = {"Y", "y", "N"};
  for (size_t game = 0; game < answers.size(); ++game) {
    const ScriptRun dry = DryRun(keys, game_starts.back() + 600);
    const std::vector<double> tunes = TuneStarts(dry.tones);
    ASSERT_EQ(tunes.size(), game + 1);
    const double t = tunes.back();
    keys += At(t + 2, "x") + At(t + 4, "x") + At(t + 6, answers[game]);
    if (game + 1 < answers.size()) {
      keys += At(t + 9, "1") + At(t + 10, "2");
      game_starts.push_back(t + 10);
    }
  }

  ScriptOptions options;
  options.keys = keys;
  for (const double start : game_starts) options.shots.push_back(start + 0.01);
  options.until = game_starts.back() + 600;
  const ScriptRun run = RunScript(options);
  ASSERT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(TuneStarts(run.tones).size(), 3u);
  for (size_t game = 0; game < run.shots.size(); ++game) {
    SCOPED_TRACE(testing::Message() << "game " << game + 1);
    ExpectFirstFrame(run.shots[game]);
  }
}

TEST(GameScenarioTest, ExtendedKeysAndWrongCaseLettersChangeNothing) {
  const ScriptRun quiet = DryRun(Start(5), 600);
  const double t = TuneStarts(quiet.tones).at(0);

  std::string keys = Start(5);
  const std::vector<std::string> names = {"Left", "Right", "Up", "Down", "A", "D",
                                          "k", "j", "p", "Home", "End", "PageDown"};
  for (size_t i = 0; i < names.size(); ++i) {
    keys += At(kGameStart + 0.1 + 0.15 * static_cast<double>(i), names[i]);
  }
  ScriptOptions options;
  options.keys = keys;
  options.shots = {t + 1};
  options.until = t + 5;
  const ScriptRun run = RunScript(options);
  ASSERT_LT(kGameStart + 0.1 + 0.15 * static_cast<double>(names.size()), t)
      << "every key falls within the game";
  EXPECT_EQ(TraceEvents(run.trace, "key").size(), names.size() + 3);

  ScriptOptions same;
  same.keys = Start(5);
  same.shots = {t + 1};
  same.until = t + 5;
  const ScriptRun reference = RunScript(same);
  const std::vector<Tone> frames = FrameTones(run.tones);
  ASSERT_EQ(frames.size(), FrameTones(reference.tones).size());
  EXPECT_EQ(TuneStarts(run.tones), TuneStarts(reference.tones));
  ASSERT_EQ(run.shots.size(), 1u);
  // The very same last screen: no move, no scolding, no other score.
  EXPECT_TRUE(run.shots[0].pixels == reference.shots[0].pixels);
}

}  // namespace
}  // namespace qm
