// The speaker through the sound device, for as long as the device is wanted: opened for
// the first tone that sounds or once the game waits at its title, closed while the game
// is paused and once it has been quiet a while, at the loudness the player set.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"

namespace qm {

class SoundOutput {
 public:
  SoundOutput(const SdlClock& clock, int volume, bool muted)
      : clock_(clock), volume_(volume), muted_(muted) {}

  void Schedule(const Tone& tone);
  // Silence from program time `at` on.
  void StopFrom(double at);
  // Finding no sound device can take the sound libraries a tenth of a second, so the
  // host first opens it once the title picture is up and the game waits for a key.
  void OpenOnce();
  // An open device wakes its thread every few milliseconds even for silence, and the
  // game is silent but for its game-over tune; so a quiet device is closed, and opened
  // again for the next tone that sounds.
  void CloseWhenQuiet(double now);
  // When a quiet device is to close, in program seconds; never when none is open.
  double ClosesAt() const;
  // The device closes and the tones that still sound are kept, so that the tune goes on
  // where it stood.
  void Pause();
  void Resume();

  void SetLoudness(int volume, bool muted);
  int Volume() const { return volume_; }
  bool Muted() const { return muted_; }

 private:
  void Open();

  const SdlClock& clock_;
  int volume_;
  bool muted_;
  std::unique_ptr<SdlAudio> audio_;
  bool tried_ = false;
  bool failed_ = false;
  std::vector<Tone> sounding_;  // tones that sound and have not ended
};

}  // namespace qm
