// The speaker's tone schedule. Every tone is placed right after the one before it on the
// host's clock, so a loop paced by tones keeps time however late each call comes.
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/replay.h"

namespace qm {
namespace {

constexpr uint32_t kMaxPeriods = 65535;

// The frequency in whole Hz, or an error for one the speaker cannot play.
int ToneFrequency(float frequency) {
  const double hz = std::nearbyint(static_cast<double>(frequency));
  if (!(hz >= 0 && hz <= 32767) || (hz > 0 && hz < 37)) IllegalFunctionCall("PlayTone");
  return static_cast<int>(hz);
}

}  // namespace

Speaker::Speaker(Host& host) : host_(host) {}

void Speaker::PlayTone(float frequency, float ticks) {
  const int hz = ToneFrequency(frequency);
  const double d = ticks;
  if (!(d >= 0 && d < 65535.5)) IllegalFunctionCall("PlayTone");
  if (d == 0) {
    const double now = host_.Now();
    host_.SoundStopped(now);
    schedule_end_ = now;
    return;
  }
  // 22 steps of 1.5 timer periods make a clock tick, near enough (56.6 ms for 54.9).
  const double n = std::nearbyint(22 * d);
  if (n == 0) return;
  // Schedule keeps the tone within the timer's 65535 periods.
  const auto periods = static_cast<uint32_t>(std::floor(1.5 * n));
  WaitForSchedule();
  Schedule(hz, periods);
}

void Speaker::PlayTune(std::string_view notes) {
  const Tune tune = ReadTune(notes, tune_);
  tune_ = tune.state;
  if (!tune.parts.empty()) {
    WaitForSchedule();
    for (const TunePart& part : tune.parts) Schedule(part.frequency, part.periods);
  }
  if (tune_.foreground) WaitForSchedule();
}

void Speaker::Schedule(int frequency, uint32_t periods) {
  Tone tone;
  tone.start = schedule_end_;
  tone.periods = std::min(periods, kMaxPeriods);
  tone.end = tone.start + tone.periods / kTimerHz;
  tone.frequency = frequency;
  schedule_end_ = tone.end;
  ++tone_count_;
  host_.ToneScheduled(tone);
}

void Speaker::WaitForSchedule() {
  // Counted whether the host has to wait or not, so that the count does not hang on how
  // fast the machine is.
  if (tap_ != nullptr) tap_->WaitBegins();
  const double now = host_.Now();
  if (now < schedule_end_) {
    host_.WaitUntil(schedule_end_);
  } else {
    schedule_end_ = now;
  }
}

}  // namespace qm
