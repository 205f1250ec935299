// The key scripts, the tone filters and the PC's options of the test kit.
#include <iomanip>
#include <sstream>

#include "tests/support/key_script.h"
#include "tests/support/test_pc.h"
#include "tests/support/tone_schedule.h"

namespace qm {

// Builds key input for runs and picks out of their tone schedules the moments tests wait for.
// OneKeyASecond fills host options directly, while At and NameTheBestScore write key script text.
// The tone filters match on exact frequency and period count and keep the schedule's order. The
// start-time variants build on them.
HeadlessOptions OneKeyASecond(const std::vector<std::string>& keys) {
  HeadlessOptions options;
  options.until = 600;
  for (size_t i = 0; i < keys.size(); ++i) {
    options.keys.push_back({static_cast<double>(i + 1), keys[i]});
  }
  return options;
}

std::string At(double seconds, std::string_view key) {
  std::ostringstream entry;
  // The leading space lets entries be joined with +: At(2.5, "x") gives " 2.500:x".
  entry << std::fixed << std::setprecision(3) << ' ' << seconds << ':' << key;
  return entry.str();
}

std::string NameTheBestScore(double tune_start) {
  const double t = tune_start;
  // For a tune starting at 10 the keys fall at 12, 14, 14.5, 17 and 18 seconds.
  return At(t + 2, "x") + At(t + 4, "A") + At(t + 4.5, "Enter") + At(t + 7, "x") +
         At(t + 8, "n");
}

std::vector<size_t> MenuPauses(const std::vector<Tone>& tones) {
  std::vector<size_t> pauses;
  for (size_t i = 0; i < tones.size(); ++i) {
    // Indices rather than copies, so a caller can also look at a pause's neighbours.
    if (tones[i].frequency == 0 && tones[i].periods == kMenuPausePeriods) pauses.push_back(i);
  }
  return pauses;
}

std::vector<double> MenuPauseStarts(const std::vector<Tone>& tones) {
  std::vector<double> starts;
  for (size_t i : MenuPauses(tones)) starts.push_back(tones[i].start);
  return starts;
}

std::vector<Tone> FrameTones(const std::vector<Tone>& tones) {
  std::vector<Tone> frames;
  for (const Tone& tone : tones) {
    // Frames and menu pauses are both silent; only the period count, 16 against 33, tells them
    // apart.
    if (tone.frequency == 0 && tone.periods == kFramePeriods) frames.push_back(tone);
  }
  return frames;
}

std::vector<double> FrameStarts(const std::vector<Tone>& tones) {
  std::vector<double> starts;
  for (const Tone& tone : FrameTones(tones)) starts.push_back(tone.start);
  return starts;
}

std::vector<double> TuneStarts(const std::vector<Tone>& tones) {
  std::vector<double> starts;
  for (const Tone& tone : tones) {
    // Pitch alone decides here; the note's length is not looked at.
    if (tone.frequency == kFirstTuneNote) starts.push_back(tone.start);
  }
  return starts;
}

std::optional<double> FirstTuneStart(const std::vector<Tone>& tones) {
  const std::vector<double> starts = TuneStarts(tones);
  // front() needs a non-empty list, so a run without the tune leaves here.
  if (starts.empty()) return std::nullopt;
  return starts.front();
}

}  // namespace qm
