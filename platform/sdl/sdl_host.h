// The host the game binary runs on: an SDL window showing the emulated screen, the
// keyboard, the speaker through the sound device, and real time that the player can
// pause.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/kit/disk_files.h"
#include "platform/replay.h"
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
  // The game's working directory when it is not the current one (a replay plays in a
  // directory of its own); the current one is then the first place for the picture.
  std::string working_directory;
  // Told the name of every file the game writes.
  std::function<void(std::string_view name)> file_written;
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
  FileService& Files() override;
  std::string WorkingDirectory() override;
  std::vector<std::string> DataDirectories() override;
  void FileWritten(std::string_view name, int64_t position,
                   std::span<const uint8_t> bytes) override;
  // The window was closed, or the game sent SIGINT or SIGTERM: the run was stopped.
  bool Stopped() const;
  // A replay being played: the player's keys reach nothing but Pause, Escape ends the
  // playback, and a wait for a key lasts until the replay's next key was typed.
  void PlayReplay(const ReplayPlayer* player);
  void ToneScheduled(const Tone& tone) override;
  void SoundStopped(double at) override;

 private:
  struct Devices;
  explicit SdlHost(std::unique_ptr<Devices> devices);

  std::unique_ptr<Devices> devices_;
  std::unique_ptr<DiskFiles> files_;  // made at the first open
};

}  // namespace qm
