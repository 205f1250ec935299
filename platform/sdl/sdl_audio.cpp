// The sound device's side of the speaker. The device pulls samples at its own pace; the
// host's clock stays the only timing, and the render position follows it.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace qm {
namespace {

// A block of 5.3 ms keeps the whole delay from a tone's start to the device within
// 20 ms: the lag below plus the block that is playing.
constexpr int kBlockSamples = 256;
// Time for the main thread to hand a tone over after it starts, waking late from a
// sleep included.
constexpr double kHandOver = 0.004;
// The device's crystal and the performance counter drift apart by a fraction of a
// millisecond a second; the render position is pulled back towards the clock in steps
// too small to hear. Past this, after a stall, it jumps.
constexpr double kNudge = 20e-6;
constexpr double kResync = 0.05;

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const SdlClock& clock, std::string* error) {
  // The sound system stays up from the first open to SDL_Quit: only the device is
  // closed when the game falls quiet.
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio(clock));
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBlockSamples;
  want.callback = &SdlAudio::Callback;
  want.userdata = audio.get();
  SDL_AudioSpec have{};
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio->device_ == 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  audio->lag_ = static_cast<double>(have.samples) / kSampleRate + kHandOver;
  SDL_PauseAudioDevice(audio->device_, 0);
  return audio;
}

SdlAudio::~SdlAudio() { SDL_CloseAudioDevice(device_); }

void SdlAudio::Add(const Tone& tone) {
  if (tone.frequency == 0) return;
  sounding_until_ = std::max(sounding_until_, tone.end);
  SDL_LockAudioDevice(device_);
  renderer_.Add(tone);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::StopFrom(double at) {
  sounding_until_ = std::min(sounding_until_, at);
  SDL_LockAudioDevice(device_);
  renderer_.StopFrom(at);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) {
  static_cast<SdlAudio*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                     length / static_cast<int>(sizeof(int16_t)));
}

void SdlAudio::Fill(int16_t* samples, int count) {
  const double target = clock_.Now() - lag_;
  if (!started_ || std::abs(target - position_) > kResync) {
    position_ = target;
    started_ = true;
  } else {
    position_ += std::clamp(target - position_, -kNudge, kNudge);
  }
  renderer_.Render(position_, std::span(samples, static_cast<size_t>(count)));
  position_ += static_cast<double>(count) / kSampleRate;
  if (const float gain = gain_.load(); gain != 1) {
    for (int i = 0; i < count; ++i) {
      samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
    }
  }
}

float VolumeGain(int volume, bool muted) {
  if (muted) return 0;
  const float part = static_cast<float>(std::clamp(volume, 0, 100)) / 100;
  return part * part;
}

}  // namespace qm
