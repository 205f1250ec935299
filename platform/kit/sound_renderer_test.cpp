// Measures the rendered samples the way an ear or a scope would: the pitch from the zero
// crossings, the sounding length from the first to the last non-zero sample, the level,
// the edges and the aliasing of the square wave.
#include "platform/kit/sound_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/speaker.h"
#include "tests/support/sound_measure.h"

namespace qm {
namespace {

constexpr double kRate = kSampleRate;

double PitPitch(int frequency) { return 1193180.0 / (1193180 / frequency); }

struct Note {
  int frequency;
  uint32_t periods;
};

// Lays the notes end to end from `at`, as the speaker schedules them.
std::vector<Tone> Schedule(double at, const std::vector<Note>& notes) {
  std::vector<Tone> tones;
  for (const Note& note : notes) {
    const double end = at + note.periods / kTimerHz;
    tones.push_back({at, end, note.frequency, note.periods});
    at = end;
  }
  return tones;
}

// Renders [0, seconds) in blocks of uneven size, the way an audio device asks for them.
std::vector<int16_t> Render(const std::vector<Tone>& tones, double seconds,
                            std::vector<double> stops = {}) {
  SoundRenderer renderer;
  for (const Tone& tone : tones) renderer.Add(tone);
  for (double at : stops) renderer.StopFrom(at);
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
  const size_t blocks[] = {256, 97, 1024, 441, 1};
  size_t done = 0;
  for (int b = 0; done < samples.size(); ++b) {
    const size_t n = std::min(blocks[b % 5], samples.size() - done);
    renderer.Render(done / kRate, std::span(samples).subspan(done, n));
    done += n;
  }
  return samples;
}

double Seconds(const SoundBurst& burst) { return (burst.last - burst.first + 1) / kRate; }

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Amplitude of one frequency in the samples, Hann-windowed.
double Magnitude(const std::vector<int16_t>& s, size_t from, size_t to, double frequency) {
  std::complex<double> sum;
  const double n = static_cast<double>(to - from);
  for (size_t i = from; i < to; ++i) {
    const double k = static_cast<double>(i - from);
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / n);
    sum += window * s[i] * std::polar(1.0, -2 * std::numbers::pi * frequency * k / kRate);
  }
  return std::abs(sum);
}

TEST(SoundRendererTest, GameOverTuneHasItsPitchesAndLengths) {
  std::vector<Note> notes;
  const int pitches[] = {415, 392, 370, 311, 294, 277};
  for (int f : pitches) {
    notes.push_back({f, 57});
    notes.push_back({0, 7});
  }
  const double start = 0.05;
  const std::vector<Tone> tones = Schedule(start, notes);
  const std::vector<int16_t> s = Render(tones, 0.8);

  const std::vector<SoundBurst> bursts = SoundBursts(s);
  ASSERT_EQ(bursts.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(pitches[i]);
    const Tone& tone = tones[2 * i];
    EXPECT_NEAR(MeasuredPitch(s, bursts[i], kSampleRate), PitPitch(pitches[i]), 1.0);
    EXPECT_NEAR(Seconds(bursts[i]), 0.0978, 0.001);
    EXPECT_NEAR(bursts[i].first / kRate, tone.start, 0.001);
    EXPECT_NEAR((bursts[i].last + 1) / kRate, tone.end, 0.001);
  }
  // The seven silent periods between the notes are true silence.
  for (size_t i = 0; i + 1 < 6; ++i) {
    EXPECT_NEAR((bursts[i + 1].first - bursts[i].last - 1) / kRate, 7 / kTimerHz, 0.001);
  }
}

TEST(SoundRendererTest, SoundsAtThePitFrequency) {
  // The PIT divides 1193180 Hz by a whole number: 7000 Hz comes out as 7018.7 Hz and
  // 10000 Hz as 10026.7 Hz, well off what was asked.
  for (int f : {37, 100, 1000, 2500, 7000, 10000, 15000}) {
    SCOPED_TRACE(f);
    const std::vector<int16_t> s = Render(Schedule(0.01, {{f, 300}}), 0.6);
    const std::vector<SoundBurst> bursts = SoundBursts(s);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(MeasuredPitch(s, bursts[0], kSampleRate), PitPitch(f), 1.0);
    EXPECT_NEAR(Seconds(bursts[0]), 300 / kTimerHz, 0.001);
  }
}

TEST(SoundRendererTest, PlaysAtMinusTwelveDecibelsWithSoftEdges) {
  const std::vector<Tone> tones = Schedule(0.01, {{440, 200}});
  const std::vector<int16_t> s = Render(tones, 0.5);
  const std::vector<SoundBurst> bursts = SoundBursts(s);
  ASSERT_EQ(bursts.size(), 1u);
  const SoundBurst& burst = bursts[0];

  const double rms_dbfs =
      20 * std::log10(Rms(s, burst.first + 480, burst.last - 480) / 32768);
  EXPECT_NEAR(rms_dbfs, -12.0, 1.0);
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LT(peak, 0.3 * 32768);

  // The wave fades in and out within a millisecond: the first and last samples are
  // far below the level (no click), a millisecond in it is at full level.
  const double level = 0.25 * 32768;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_LT(std::abs(s[burst.first + i]), 0.05 * level);
    EXPECT_LT(std::abs(s[burst.last - i]), 0.05 * level);
  }
  EXPECT_GT(Rms(s, burst.first + 48, burst.first + 48 + 109), 0.9 * level);
  EXPECT_GT(Rms(s, burst.last - 48 - 109, burst.last - 48), 0.9 * level);
}

TEST(SoundRendererTest, SquareWaveIsBandLimited) {
  // 3005.5 Hz: its 15th harmonic folds back from 45082 Hz to 2918 Hz, right beside the
  // note, where a naive square wave puts it at a fifteenth of the fundamental (-23.5 dB).
  const double f = PitPitch(3000);
  const std::vector<int16_t> s = Render(Schedule(0, {{3000, 600}}), 1.0);
  const size_t from = 4800, to = 4800 + 48000 / 2;
  const double fundamental = Magnitude(s, from, to, f);
  const double alias = Magnitude(s, from, to, 15 * f - kRate);
  EXPECT_LT(20 * std::log10(alias / fundamental), -40.0);
  // The harmonics that do fit stay where a square wave has them.
  EXPECT_NEAR(Magnitude(s, from, to, 3 * f) / fundamental, 1.0 / 3.0, 0.05);
}

TEST(SoundRendererTest, SilenceIsTrueSilence) {
  // A silent tone, a tone above Nyquist and the time between tones are all zeros.
  const std::vector<Tone> tones = Schedule(0.01, {{0, 100}, {30000, 100}, {0, 50}});
  for (int16_t v : Render(tones, 0.5)) ASSERT_EQ(v, 0);
}

TEST(SoundRendererTest, StopCutsTheSchedule) {
  // A tune of three notes stopped during the second: the second ends at the stop, the
  // third never sounds.
  const std::vector<Tone> tones =
      Schedule(0.01, {{500, 100}, {0, 10}, {600, 100}, {700, 100}});
  const double stop = tones[2].start + 0.05;
  const std::vector<int16_t> s = Render(tones, 0.8, {stop});
  const std::vector<SoundBurst> bursts = SoundBursts(s);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR((bursts[1].last + 1) / kRate, stop, 0.001);
  EXPECT_NEAR(MeasuredPitch(s, bursts[1], kSampleRate), PitPitch(600), 1.0);
}

TEST(SoundRendererTest, TonesEndToEndPlayWithoutAGap) {
  // Legato: the wave carries on from one note to the next with no fade between.
  const std::vector<Tone> tones = Schedule(0.01, {{400, 100}, {800, 100}});
  const std::vector<int16_t> s = Render(tones, 0.5);
  const std::vector<SoundBurst> bursts = SoundBursts(s, 2);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(Seconds(bursts[0]), 200 / kTimerHz, 0.001);
  const size_t edge = static_cast<size_t>(tones[1].start * kRate);
  EXPECT_GT(Rms(s, edge - 60, edge + 60), 0.9 * 0.25 * 32768);
}

TEST(SoundRendererTest, BlocksOfAnySizeGiveTheSameSamples) {
  const std::vector<Tone> tones = Schedule(0.003, {{415, 57}, {0, 7}, {392, 57}});
  const std::vector<int16_t> blocks = Render(tones, 0.3);
  SoundRenderer renderer;
  for (const Tone& tone : tones) renderer.Add(tone);
  std::vector<int16_t> whole(blocks.size());
  renderer.Render(0, whole);
  EXPECT_EQ(blocks, whole);
}

}  // namespace
}  // namespace qm
