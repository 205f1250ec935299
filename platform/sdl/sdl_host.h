// The host the game binary runs on: an SDL window showing the emulated screen, the
// keyboard, the speaker through the sound device, and real time that the player can
// pause.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/sdl_window.h"

namespace qm {

struct SdlHostOptions {
  WindowLayout layout;
  // Losing the keyboard's focus or being minimised pauses the game, as the Pause key does.
  bool pause_on_focus_loss = true;
  int volume = 100;  // 0 to 100
  bool muted = false;
  std::string screenshot_folder = ".";
  // Where what the player changes in the window is kept; empty: nowhere. The changes go
  // into `saved`, what the file held, so that an option given once on the command line
  // is not kept for the next game unless the player changes it in the window.
  std::string settings_path;
  Settings saved;
};

class SdlHost : public Host {
 public:
  // Opens the window and, if there is one, the sound device. Nothing, with the reason
  // in `error`, when no window can be opened.
  static std::unique_ptr<SdlHost> Open(const SdlHostOptions& options, std::string* error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void Attach(const Screen& screen, Keyboard& keyboard) override;
  double Now() override;
  double TimeOfDayAtStart() override;
  void WaitUntil(double t) override;
  void Poll(bool idle) override;
  std::vector<std::string> DataDirectories() override;
  void ToneScheduled(const Tone& tone) override;
  void SoundStopped(double at) override;

 private:
  struct Devices;
  explicit SdlHost(std::unique_ptr<Devices> devices);

  std::unique_ptr<Devices> devices_;
};

}  // namespace qm
