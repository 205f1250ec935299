// The speaker's tone schedule as PCM samples. The SDL host's audio device and the
// runner's --wav share this, so what the tests measure is what the player hears.
#include "platform/kit/sound_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {
namespace {

constexpr int kPitClock = 1193180;
// A square wave whose peak and RMS are both a quarter of full scale, -12 dBFS.
constexpr double kLevel = 0.25 * 32767.0;
// Long enough that a tone's edge does not click, short enough not to blur its length.
constexpr double kRampSeconds = 0.0005;

// The speaker sounds at the PIT's frequency: its counter divides 1193180 Hz by a whole
// number, so high notes land noticeably off the asked-for pitch.
double PitFrequency(int frequency) {
  return static_cast<double>(kPitClock) / std::max(1, kPitClock / frequency);
}

// Smooths the step of a square wave over one sample on either side, which takes the
// worst of the aliasing out of the band.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// One sample of a band-limited square wave at `phase` (cycles), `dt` cycles a sample.
double Wave(double phase, double dt) {
  // From a sixth of the sample rate up even the third harmonic is past Nyquist, so in
  // the band the square wave is its fundamental alone.
  if (dt >= 1.0 / 6.0) {
    return 4.0 / std::numbers::pi * std::sin(2.0 * std::numbers::pi * phase);
  }
  double v = phase < 0.5 ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  double half = phase + 0.5;
  if (half >= 1.0) half -= 1.0;
  v -= PolyBlep(half, dt);
  return v;
}

}  // namespace

SoundRenderer::SoundRenderer(int sample_rate) : rate_(sample_rate) {}

void SoundRenderer::Add(const Tone& tone) {
  if (tone.frequency <= 0 || tone.end <= tone.start) return;
  // Nothing of a tone above Nyquist is in the band: a band-limited speaker is silent.
  if (PitFrequency(tone.frequency) * 2.0 >= rate_) return;
  tones_.push_back(tone);
}

void SoundRenderer::StopFrom(double at) {
  std::erase_if(tones_, [at](const Tone& tone) { return tone.start >= at; });
  for (Tone& tone : tones_) tone.end = std::min(tone.end, at);
}

void SoundRenderer::Render(double start, std::span<int16_t> out) {
  const int ramp = std::max(1, static_cast<int>(std::lround(kRampSeconds * rate_)));
  const double ramp_time = static_cast<double>(ramp) / rate_;
  const double half_sample = 0.5 / rate_;
  size_t current = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = start + static_cast<double>(i) / rate_;
    while (current < tones_.size() && tones_[current].end <= t) ++current;
    bool sounding = false;
    if (current < tones_.size() && tones_[current].start <= t) {
      const Tone& tone = tones_[current];
      frequency_ = PitFrequency(tone.frequency);
      // Fade out so that the wave is gone when the tone ends, unless the next tone
      // carries straight on: a tune played legato must not stutter between its notes.
      const bool carries_on = current + 1 < tones_.size() &&
                              tones_[current + 1].start <= tone.end + half_sample;
      const double fade_from = tone.end - std::min(ramp_time, (tone.end - tone.start) / 2);
      sounding = carries_on || t < fade_from;
    }
    envelope_ = sounding ? std::min(envelope_ + 1, ramp) : std::max(envelope_ - 1, 0);
    if (envelope_ == 0) {
      out[i] = 0;
      phase_ = 0;
      continue;
    }
    const double gain =
        0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(envelope_) / ramp);
    const double dt = frequency_ / rate_;
    const double v = kLevel * gain * Wave(phase_, dt);
    out[i] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
  tones_.erase(tones_.begin(), tones_.begin() + static_cast<std::ptrdiff_t>(current));
}

}  // namespace qm
