// The sound device's life beside the tone schedule, which goes on without it: a game with
// no sound card plays the same, silent, after one line that says so.
#include "platform/sdl/sound_output.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sdl/quiet_stderr.h"

namespace qm {
namespace {

// How long the sound device stays open after the last tone that sounds.
constexpr double kQuietAudio = 2.0;

}  // namespace

void SoundOutput::Schedule(const Tone& tone) {
  if (tone.frequency <= 0) return;
  const double now = clock_.Now();
  std::erase_if(sounding_, [now](const Tone& t) { return t.end <= now; });
  sounding_.push_back(tone);
  if (audio_ == nullptr && !failed_) Open();
  if (audio_ != nullptr) audio_->Add(tone);
}

void SoundOutput::StopFrom(double at) {
  std::erase_if(sounding_, [at](const Tone& t) { return t.start >= at; });
  for (Tone& t : sounding_) t.end = std::min(t.end, at);
  if (audio_ != nullptr) audio_->StopFrom(at);
}

void SoundOutput::OpenOnce() {
  if (!tried_) Open();
}

void SoundOutput::CloseWhenQuiet(double now) {
  if (audio_ != nullptr && now >= audio_->SoundingUntil() + kQuietAudio) audio_.reset();
}

double SoundOutput::ClosesAt() const {
  if (audio_ == nullptr) return std::numeric_limits<double>::infinity();
  return audio_->SoundingUntil() + kQuietAudio;
}

void SoundOutput::Pause() { audio_.reset(); }

void SoundOutput::Resume() {
  const double now = clock_.Now();
  std::erase_if(sounding_, [now](const Tone& tone) { return tone.end <= now; });
  if (sounding_.empty() || failed_) return;
  Open();
  if (audio_ == nullptr) return;
  for (const Tone& tone : sounding_) audio_->Add(tone);
}

void SoundOutput::SetLoudness(int volume, bool muted) {
  volume_ = std::clamp(volume, 0, 100);
  muted_ = muted;
  if (audio_ != nullptr) audio_->SetGain(VolumeGain(volume_, muted_));
}

void SoundOutput::Open() {
  tried_ = true;
  std::string reason;
  {
    QuietStderr quiet;
    audio_ = SdlAudio::Open(clock_, &reason);
  }
  if (audio_ == nullptr) {
    failed_ = true;
    std::fprintf(stderr, "quillenmarsh: no sound device (%s), playing silent\n",
                 reason.c_str());
    return;
  }
  audio_->SetGain(VolumeGain(volume_, muted_));
}

}  // namespace qm
