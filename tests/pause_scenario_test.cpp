// The Pause key in a whole run: a game paused during the calibration for five minutes
// and mid-game for ten, each pause ended by a key that would change the game had it
// reached it, plays out exactly as the same game without the pauses.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "records/high_score.h"
#include "tests/support/run_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

struct Pause {
  double at;           // on the clock of the run without pauses
  double length;
  const char* resume;  // the key that ends it
};

struct Key {
  double at;
  std::string name;
};

// The script of the keys, each at its time plus the pauses that came before it, with
// each pause's own two keys between.
std::string Script(const std::vector<Key>& keys, const std::vector<Pause>& pauses) {
  std::ostringstream script;
  script << std::fixed << std::setprecision(4);
  double shift = 0;
  size_t next_pause = 0;
  for (const Key& key : keys) {
    while (next_pause < pauses.size() && pauses[next_pause].at < key.at) {
      const Pause& p = pauses[next_pause++];
      script << ' ' << p.at + shift << ":Pause " << p.at + shift + p.length << ':' << p.resume;
      shift += p.length;
    }
    script << ' ' << key.at + shift << ':' << key.name;
  }
  return script.str();
}

// A time on the clock of the run without pauses as the paused run's script counts it.
double Shifted(double t, const std::vector<Pause>& pauses) {
  double shift = 0;
  for (const Pause& p : pauses) {
    if (p.at < t) shift += p.length;
  }
  return t + shift;
}

std::vector<std::string> WithoutPauses(const std::vector<std::string>& trace) {
  std::vector<std::string> kept;
  for (const std::string& line : trace) {
    if (line.find(" pause ") == std::string::npos) kept.push_back(line);
  }
  return kept;
}

TEST(PauseScenarioTest, AGamePausedForMinutesPlaysOutAsTheSameGameWithoutThePauses) {
  // The title's key, the calibration (a second of virtual polls), a difficulty-5 game in
  // which the ball is steered and scolded for "K", then its tune, a name and "n".
  std::vector<Key> keys = {{0.1, "Space"}, {3, "1"}, {4, "5"}, {4.5, "a"}, {4.8, "a"},
                           {5.2, "K"},     {5.6, "d"}};
  ScriptOptions dry;
  dry.keys = Script(keys, {});
  dry.until = 120;
  const ScriptRun first = RunScript(dry);
  const double tune = FirstTuneStart(first.tones).value_or(0.0);
  ASSERT_GT(tune, 6) << "the game lasts beyond its keys";
  for (const Key& key : std::vector<Key>{{tune + 2, "x"}, {tune + 4, "Q"}, {tune + 4.5, "Enter"},
                                         {tune + 7, "x"}, {tune + 9, "n"}}) {
    keys.push_back(key);
  }
  // "z" during the calibration would turn the cheats on and "K" would move the ball;
  // "a" mid-game would move it.
  const std::vector<Pause> pauses = {{0.4, 300, "z"}, {5.01, 600, "a"}};

  std::vector<double> times;
  // A look every half frame, none on a key's time.
  for (double t = 4.0005; t < tune + 8.5; t += 0.0137) times.push_back(t);

  TempDir plain_dir;
  ScriptOptions plain;
  plain.directory = plain_dir.Path();
  plain.keys = Script(keys, {});
  plain.shots = times;
  plain.until = tune + 60;
  const ScriptRun without = RunScript(plain);

  TempDir paused_dir;
  ScriptOptions paused = plain;
  paused.directory = paused_dir.Path();
  paused.keys = Script(keys, pauses);
  paused.shots.clear();
  for (double t : times) paused.shots.push_back(Shifted(t, pauses));
  // A look in the middle of the long pause sees the game where the pause began.
  paused.shots.push_back(5.01 + 300 + 300);
  paused.until = Shifted(plain.until, pauses);
  const ScriptRun with = RunScript(paused);

  ASSERT_TRUE(without.result.ended);
  ASSERT_TRUE(with.result.ended);
  EXPECT_EQ(with.result.status, 0);
  // The program's own time, and everything it did on it, never saw the pauses.
  // (A script's decimal times are not exact in binary: a pause's length is the
  // difference of two of them.)
  EXPECT_NEAR(with.result.time, without.result.time, 1e-9);
  EXPECT_EQ(WithoutPauses(with.trace), without.trace);
  EXPECT_EQ(TraceEvents(with.trace, "pause"),
            (std::vector<std::string>{"0.400000 pause 300.000000",
                                      "5.010000 pause 600.000000"}));
  ASSERT_EQ(with.shots.size(), times.size() + 1);
  size_t after_k = 0;
  while (times[after_k] < 5.3) ++after_k;
  // Without the cheats "K" scolds; the "z" that ended the first pause turned none on.
  EXPECT_EQ(TextAt(without.shots[after_k], 6, 1, 18), "CHEATING IS BAD!!!");
  for (size_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(with.shots[i].pixels, without.shots[i].pixels) << "at " << times[i];
    ASSERT_EQ(with.shots[i].palette, without.shots[i].palette) << "at " << times[i];
  }
  size_t at_pause = 0;
  while (times[at_pause] < 5.01) ++at_pause;
  EXPECT_EQ(with.shots.back().pixels, without.shots[at_pause - 1].pixels);

  const std::string record = ReadWholeFile(plain_dir.File(kHighScoreFileName));
  EXPECT_EQ(record.size(), 25u);
  EXPECT_EQ(record[0], 'Q');
  EXPECT_EQ(ReadWholeFile(paused_dir.File(kHighScoreFileName)), record);
}

}  // namespace
}  // namespace qm
