// The speaker through the sound device: the tone schedule rendered a little behind the
// host's clock, so that every tone is known before its first sample is due.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/kit/sound_renderer.h"

namespace qm {

class SdlAudio {
 public:
  // Nothing, with the reason in `error`, when there is no sound device.
  static std::unique_ptr<SdlAudio> Open(const SdlClock& clock, std::string* error);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Add(const Tone& tone);
  // The loudness the samples go out at: 0 silent, 1 as rendered.
  void SetGain(float gain) { gain_.store(gain); }
  void StopFrom(double at);
  // When the last tone that sounds ends (host seconds).
  double SoundingUntil() const { return sounding_until_; }

 private:
  explicit SdlAudio(const SdlClock& clock) : clock_(clock) {}
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(int16_t* samples, int count);

  const SdlClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  SoundRenderer renderer_;
  double lag_ = 0;       // how far behind the clock the device renders, seconds
  double position_ = 0;  // host time of the next sample
  bool started_ = false;
  double sounding_until_ = 0;  // kept by the main thread alone
  std::atomic<float> gain_{1};
};

// The gain for a volume of 0 to 100: loudness as the ear hears it grows with the square
// of the amplitude's, so the steps of the volume sound even.
float VolumeGain(int volume, bool muted);

}  // namespace qm
