// The host the game binary runs on: an SDL window showing the emulated screen, the
// keyboard, the speaker through the sound device, and real time that the player can
// pause.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/kit/disk_files.h"
#include "platform/replay.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/pad_watch.h"
#include "platform/sdl/present_watcher.h"
#include "platform/sdl/quit_on_signal.h"
#include "platform/sdl/screen_presenter.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/settings_keeper.h"
#include "platform/sdl/sound_output.h"

namespace qm {

struct SdlHostOptions {
  // The command line as the player gave it, for an option that holds for this game only
  // and acts in the host: it reads its field here, where it acts.
  GameOptions given;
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
  // directory of its own).
  std::string working_directory;
  // Where the title picture is looked for after the working directory, in turn.
  std::vector<std::string> data_directories;
  // Told the name of every file the game writes.
  std::function<void(std::string_view name)> file_written;
  // The link to the run so far, for Ctrl+L; nothing, with the reason, when there is none
  // (a replay being played).
  std::function<std::optional<std::string>(std::string* why)> run_link;
  // Told of every picture sent and key typed, for measuring; nobody in the game.
  PresentWatcher* present_watcher = nullptr;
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
  // Stands over the picture while another game keeps the record's lock.
  void LockWaitNotice(std::string_view notice) override;
  std::string WorkingDirectory() override;
  std::vector<std::string> DataDirectories() override { return options_.data_directories; }
  void FileWritten(std::string_view name, int64_t position,
                   std::span<const uint8_t> bytes) override;
  // The window was closed, or the game sent SIGINT, SIGTERM or SIGHUP: the run was stopped.
  bool Stopped() const override;
  // A replay being played: the player's keys reach nothing but Pause, Escape ends the
  // playback, and a wait for a key lasts until the replay's next key was typed.
  void PlayReplay(const ReplayPlayer* player);
  // The display went away (DisplayLost): writes what the player changed and is not yet in
  // the settings file, but a move still settling, which only the display could tell.
  void KeepSettingsWithoutTheDisplay();
  void ToneScheduled(const Tone& tone) override;
  void SoundStopped(double at) override;

 private:
  explicit SdlHost(const SdlHostOptions& options);

  // The events: what the window, the keys and the pads ask for, routed to the part that
  // does it.
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& press);
  void HandleWindow(const SDL_WindowEvent& change);
  void HandlePad(const Gamepads::Result& pad);
  void Type(const std::string& key_text);
  void ChangeLoudness(int volume, bool muted);
  void CopyRunLink();
  void KeepLayout(double delay);
  // Handles every event waiting; `look_at_window` first brings in what the window has.
  // While the game is paused, sleeps here until the key that ends the pause. A closed
  // window, SIGINT, SIGTERM or SIGHUP end the program here, inside the platform call that pumps.
  void Pump(bool look_at_window);
  void Drain();
  // Sleeps until an event comes or real time `until`, whichever is first, and handles
  // the event.
  void WaitForEvent(double until);
  // The next moment, in real seconds, at which the host has something to do while the
  // program waits: a blink turns, a mark goes, the quiet sound device closes, a held
  // direction on a pad repeats.
  double NextDeadline() const;
  void StartPause();
  void EndPause();
  // Starts SDL's controller layer once a pad could be plugged in.
  void LookForPads();

  // SDL_Quit after every other part is gone.
  struct Library {
    bool initialised = false;
    ~Library();
  };

  SdlHostOptions options_;
  const ReplayPlayer* replay_ = nullptr;
  Library library_;
  // After the library, so that it goes before SDL_Quit: its thread pushes SDL events.
  std::unique_ptr<QuitOnSignal> quit_on_signal_;
  // After the library too, so that its controllers are closed before SDL_Quit.
  Gamepads pads_;
  PadWatch pad_watch_{"/sys/class/input", "/run/udev/data"};
  SdlClock clock_;
  double time_of_day_at_start_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<ScreenPresenter> presenter_;
  SoundOutput sound_;
  SettingsKeeper settings_;
  Keyboard* keyboard_ = nullptr;
  const Screen* screen_ = nullptr;
  double last_look_;  // the window's events last looked at, real seconds
  bool paused_ = false;
  bool closed_ = false;
  std::unique_ptr<DiskFiles> files_;  // made at the first open
  // A key the window took types no text after it.
  bool swallow_text_ = false;
};

}  // namespace qm
