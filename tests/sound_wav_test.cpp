// What the player hears, end to end: the runner plays a game to its end with --wav and
// --trace, and the game-over tune is measured on the WAV's samples alone, note by note,
// against where the trace says each tone was scheduled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/sound_renderer.h"
#include "platform/speaker.h"
#include "tests/support/run_command.h"
#include "tests/support/sound_measure.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

struct TracedTone {
  double time = 0;
  int frequency = 0;
  unsigned periods = 0;
};

std::vector<TracedTone> TracedTones(const std::vector<std::string>& trace) {
  std::vector<TracedTone> tones;
  for (const std::string& line : trace) {
    TracedTone tone;
    if (std::sscanf(line.c_str(), "%lf tone %d %u", &tone.time, &tone.frequency,
                    &tone.periods) == 3) {
      tones.push_back(tone);
    }
  }
  return tones;
}

TEST(SoundWavTest, GameOverTuneSoundsAsScheduled) {
  TempDir dir;
  const std::string wav = dir.File("game.wav");
  const std::string trace = dir.File("game.trace");
  // A level-1 game with no key: the bricks carry the ball to the top, the tune plays,
  // and the game waits for a key until the run stops.
  const CommandResult run = RunRunner({"--dir", dir.Path(), "--keys", "0.1:Space 3:1 4:1",
                                       "--wav", wav, "--trace", trace, "--until", "40"});
  ASSERT_EQ(run.exit_code, 124) << run.err;

  const std::vector<TracedTone> tones = TracedTones(ReadLines(trace));
  size_t first = 0;
  while (first < tones.size() && tones[first].frequency == 0) ++first;
  const int pitches[] = {415, 392, 370, 311, 294, 277};
  ASSERT_GE(tones.size(), first + 12);

  const std::optional<std::vector<int16_t>> samples = ReadMonoWav(wav, kSampleRate);
  ASSERT_TRUE(samples.has_value());
  const std::vector<SoundBurst> bursts = SoundBursts(*samples);
  // Everything before the tune (calibration, menus, every frame of the game) is silent
  // tones: true silence, nothing but the six notes sounds.
  ASSERT_EQ(bursts.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(pitches[i]);
    const TracedTone& note = tones[first + 2 * i];
    const TracedTone& rest = tones[first + 2 * i + 1];
    ASSERT_EQ(note.frequency, pitches[i]);
    ASSERT_EQ(note.periods, 57u);
    ASSERT_EQ(rest.frequency, 0);
    ASSERT_EQ(rest.periods, 7u);

    const SoundBurst& burst = bursts[i];
    const double start = static_cast<double>(burst.first) / kSampleRate;
    const double length = static_cast<double>(burst.last - burst.first + 1) / kSampleRate;
    EXPECT_NEAR(start, note.time, 0.001);
    EXPECT_NEAR(length, 57 / kTimerHz, 0.001);  // 97.8 ms
    EXPECT_NEAR(MeasuredPitch(*samples, burst, kSampleRate),
                1193180.0 / (1193180 / pitches[i]), 1.0);
    if (i + 1 < 6) {
      const double gap =
          static_cast<double>(bursts[i + 1].first - burst.last - 1) / kSampleRate;
      EXPECT_NEAR(gap, 7 / kTimerHz, 0.001);  // 12.0 ms of silence
    }
  }
}

}  // namespace
}  // namespace qm
