// The SDL host: real time from the performance counter; waits that sleep until the next
// thing that can happen (a key, a window event, a tone's end, a blink, a mark going, the
// sound device's quiet time, a signal); the Pause key and a lost focus, which hold the
// program's time; and the events routed to the parts that answer them: the picture, the
// sound, the settings kept, the window's own keys and the keys typed into the game.
#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/kit/code_page_437.h"
#include "platform/kit/data_directories.h"
#include "platform/kit/frame_image.h"
#include "platform/screen.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/screenshot_notice.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_keys.h"

namespace qm {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A loop that polls without waiting (the calibration polls a hundred thousand times)
// looks at the window's events this often: soon enough for a key and a live window,
// seldom enough to keep the loop fast.
constexpr double kPumpInterval = 0.004;
// The event wait counts whole milliseconds and wakes a little late; the last stretch
// before a deadline is slept exactly.
constexpr double kExactSleep = 0.0015;
// The mark the host shows while the game is paused.
constexpr std::string_view kPauseMark = "pause";
// The mark that confirms a change of the loudness, and how long notices stand.
constexpr std::string_view kSoundMark = "sound";
constexpr double kNoticeSeconds = 2.0;
// A window being dragged or resized moves many times a second; its settings are written
// once it has stood still this long, or when the game ends.
constexpr double kSettleSettings = 0.5;
constexpr int kVolumeStep = 10;

double SecondsSinceLocalMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

// SDL falls back to a window nobody can see when there is no display; only a player
// who asks for that by name gets it.
bool IsInvisibleDriver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

SdlHost::Library::~Library() {
  if (initialised) SDL_Quit();
}

<<<<<<< HEAD
  Overlay overlay;
  OverlayMask marks;
  uint64_t marks_generation = ~uint64_t{0};
  FrameImage image;  // the picture being made
  FrameImage shown;  // the picture the window shows
  bool shown_any = false;
  uint64_t shown_generation = ~uint64_t{0};
  bool shown_blink_on = true;
  bool window_changed = true;
  double refresh_interval = 1.0 / 60;
  // Real seconds, pauses included.
  double last_look = -kNever;   // the window's events last looked at
  double last_shown = -kNever;  // the picture last sent
  double busy_since = 0;        // the program last came back from a sleep
  bool paused = false;
  bool closed = false;
  // A key the window took types no text after it.
  bool swallow_text = false;
  double settings_due = kNever;  // when the player's changes are to be written
  Settings written;              // what the settings file holds

  ~Devices() {
    if (settings_due < kNever) WriteSettingsNow();
  }

  void WriteSettingsNow() {
    settings_due = kNever;
    if (options.settings_path.empty() || options.saved == written) return;
    std::string error;
    if (WriteSettings(options.settings_path, options.saved, &error)) {
      written = options.saved;
    } else {
      std::fprintf(stderr, "quillenmarsh: settings not kept: %s\n", error.c_str());
    }
  }

  // What the player just changed in the window goes into the settings.
  void KeepLayout(double delay) {
    const WindowLayout layout = window->Layout();
    Settings& saved = options.saved;
    saved.full_screen = layout.full_screen;
    saved.window_width = layout.width;
    saved.window_height = layout.height;
    saved.window_x = layout.x;
    saved.window_y = layout.y;
    settings_due = std::min(settings_due, clock.RealNow() + delay);
  }

  void ChangeVolume(int volume, bool muted) {
    options.volume = std::clamp(volume, 0, 100);
    options.muted = muted;
    if (audio != nullptr) audio->SetGain(VolumeGain(options.volume, options.muted));
    overlay.Put(kSoundMark,
                options.muted ? "Muted" : "Volume " + std::to_string(options.volume) + "%",
                clock.RealNow() + kNoticeSeconds);
    options.saved.volume = options.volume;
    options.saved.muted = options.muted;
    WriteSettingsNow();
  }

  void WriteSettingsWhenDue(double now) {
    if (now >= settings_due) WriteSettingsNow();
  }

  // Sends the picture to the window when it, its blink or the marks over it changed.
  // `busy`: the program polls in a loop that draws between polls (the calibration);
  // then the window gets at most a picture a refresh, and only once the loop has run
  // that long, so that a frame, which polls once half-way, is shown once, at its end.
  void ShowIfChanged(bool busy) {
    if (screen == nullptr) return;
    const double real = clock.RealNow();
    overlay.Expire(real);
    if (busy && (real - busy_since < refresh_interval || real - last_shown < refresh_interval)) {
      return;
    }
    const bool blink_on = BlinkOn(clock.Now());
    const bool blink_turned = blink_on != shown_blink_on && HasBlinkingCells(*screen);
    const bool marks_changed = overlay.Generation() != marks_generation;
    if (screen->Generation() == shown_generation && !blink_turned && !marks_changed &&
        !window_changed) {
      return;
    }
    RenderFrame(*screen, image, blink_on);
    shown_generation = screen->Generation();
    shown_blink_on = blink_on;
    // The marks stand on the picture's raster, which a change of mode changes.
    const bool marks_redrawn =
        marks_changed || marks.width != image.width || marks.height != image.height;
    if (marks_redrawn) {
      overlay.Draw(marks, image.width, image.height);
      marks_generation = overlay.Generation();
    }
    // Reprinting a label draws the pixels that were there: no change, and no show.
    if (shown_any && !marks_redrawn && !window_changed && image.pixels == shown.pixels &&
        image.palette == shown.palette) {
      if (present_log != nullptr && !busy) {
        present_log->Unchanged(keyboard != nullptr ? keyboard->Queued() : 0);
      }
      return;
    }
    window->Show(image, marks);
    shown = image;
    shown_any = true;
    window_changed = false;
    last_shown = clock.RealNow();
    if (present_log != nullptr) {
      present_log->Presented(last_shown, keyboard != nullptr ? keyboard->Queued() : 0);
    }
  }

  // The next moment, in real seconds, at which the host has something to do while the
  // program waits: a blink turns, a mark goes, the quiet sound device closes, a held
  // direction on a pad repeats.
  double NextDeadline() const {
    double next = overlay.NextExpiry();
    if (paused) return next;  // the program's time stands: no blink, no tone ends
    next = std::min(next, pads.NextRepeat());
    const double now = clock.Now();
    const double real = clock.RealNow();
    if (screen != nullptr && HasBlinkingCells(*screen)) {
      next = std::min(next, real + (NextBlinkChange(now) - now));
    }
    if (audio != nullptr) {
      next = std::min(next, real + (audio->SoundingUntil() + kQuietAudio - now));
    }
    return next;
  }

  // Sleeps until an event comes or real time `until`, whichever is first, and handles
  // the event.
  void WaitForEvent(double until) {
    const double left = until - clock.RealNow();
    if (left > kExactSleep) {
      SDL_Event event;
      int got = 0;
      if (until == kNever) {
        got = SDL_WaitEvent(&event);
      } else {
        const double ms = std::floor((left - kExactSleep) * 1000);
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min(ms, 1e9)));
      }
      last_look = clock.RealNow();
      if (got != 0) {
        Handle(event);
        return;
      }
    }
    const double rest = until - clock.RealNow();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }

  void Type(const std::string& key_text) {
    if (keyboard == nullptr || !keyboard->Type(key_text)) return;
    if (present_log != nullptr) present_log->KeyTyped(clock.RealNow());
  }

  // The program's time stands from here: the clock is held, the sound falls silent and
  // keeps its place, the key that ends the pause types nothing, and "Paused" stands
  // over the picture.
  void StartPause() {
    if (paused) return;
    paused = true;
    audio.reset();
    clock.Hold();
    SDL_StopTextInput();
    overlay.Put(kPauseMark, "Paused");
  }

  void EndPause() {
    if (!paused) return;
    paused = false;
    clock.Release();
    SDL_StartTextInput();
    overlay.TakeDown(kPauseMark);
    ResumeSound();
  }

  void ResumeSound() {
    const double now = clock.Now();
    std::erase_if(sounding, [now](const Tone& tone) { return tone.end <= now; });
    if (sounding.empty() || audio_failed) return;
    OpenAudio();
    if (audio == nullptr) return;
    for (const Tone& tone : sounding) audio->Add(tone);
  }

  void HandleKey(const SDL_KeyboardEvent& press) {
    const SDL_Keycode sym = press.keysym.sym;
    swallow_text = false;
    // The window's own keys never reach the game, and work while it is paused.
    if ((press.keysym.mod & KMOD_CTRL) != 0) {
      const bool louder = sym == SDLK_PLUS || sym == SDLK_EQUALS || sym == SDLK_KP_PLUS;
      const bool softer = sym == SDLK_MINUS || sym == SDLK_KP_MINUS;
      if (louder || softer || sym == SDLK_m) {
        swallow_text = true;
        if (sym == SDLK_m) {
          if (press.repeat == 0) ChangeVolume(options.volume, !options.muted);
        } else {
          ChangeVolume(options.volume + (louder ? kVolumeStep : -kVolumeStep), false);
        }
        return;
      }
    }
    const bool alt_enter =
        (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (press.keysym.mod & KMOD_ALT) != 0;
    if (alt_enter || sym == SDLK_F11) {
      if (press.repeat == 0) {
        window->ToggleFullScreen();
        window->Invalidate();
        window_changed = true;
        KeepLayout(0);
      }
      return;
    }
    if (sym == SDLK_F12) {
      if (press.repeat == 0 && screen != nullptr) TakeScreenshot();
      return;
    }
    if (paused) {
      // As on the PC, the next key ends the pause and goes no further; Shift or Alt
      // alone, on the way back to the window, do not.
      if (press.repeat == 0 && !IsModifierKey(sym)) EndPause();
      return;
    }
    if (sym == SDLK_PAUSE) {
      if (press.repeat == 0) StartPause();
      return;
    }
    if (replay != nullptr) {
      if (sym == SDLK_ESCAPE) closed = true;
      return;
    }
    if (std::optional<std::string> key_text = KeyTextForPress(press.keysym)) {
      Type(*key_text);
    }
  }

  void TakeScreenshot() {
    std::string error;
    if (std::optional<ScreenshotFiles> files = SaveScreenshot(
            *screen, BlinkOn(clock.Now()), options.screenshot_folder, std::time(nullptr),
            &error)) {
      std::fprintf(stderr, "quillenmarsh: screenshot saved as %s and %s\n",
                   files->picture.c_str(), files->exact.c_str());
      // The name is too long to stand on one line with the words before it.
      const double until = clock.RealNow() + kNoticeSeconds;
      overlay.Put(kShotMark, "Screenshot saved:", until);
      overlay.Put(kShotNameMark, std::filesystem::path(files->picture).filename().string(),
                  until);
    } else {
      std::fprintf(stderr, "quillenmarsh: screenshot not saved: %s\n", error.c_str());
      overlay.Put(kShotMark, "Screenshot not saved", clock.RealNow() + kNoticeSeconds);
      overlay.TakeDown(kShotNameMark);
    }
  }

  void HandleWindow(const SDL_WindowEvent& change) {
    switch (change.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
        if (options.pause_on_focus_loss) StartPause();
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      case SDL_WINDOWEVENT_MOVED:
        refresh_interval = window->RefreshInterval();
        window->Invalidate();
        window_changed = true;
        if (change.event == SDL_WINDOWEVENT_MOVED) KeepLayout(kSettleSettings);
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        window->Invalidate();
        window_changed = true;
        if (change.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepLayout(kSettleSettings);
        break;
      default:
        break;
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key);
        break;
      case SDL_TEXTINPUT:
        if (swallow_text) {
          swallow_text = false;
        } else if (!paused) {
          for (char c : KeysFromText(event.text.text)) Type(std::string(1, c));
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        window->Invalidate();
        window_changed = true;
        break;
      default:
        HandlePad(pads.Handle(event, clock.RealNow()));
        break;
    }
  }

  // A pad's Start or Guide pauses; while paused, any of its buttons goes on and, as a
  // key would, types nothing.
  void HandlePad(const Gamepads::Result& pad) {
    if (paused) {
      if (pad.pause || !pad.keys.empty()) EndPause();
      return;
    }
    for (const std::string& key : pad.keys) Type(key);
    if (pad.pause) StartPause();
  }

  // Handles every event waiting; `look_at_window` first brings in what the window has.
  // While the game is paused, sleeps here until the key that ends the pause. A closed
  // window, SIGINT or SIGTERM end the program here, inside the platform call that
  // pumps.
  void Pump(bool look_at_window) {
    if (look_at_window) {
      SDL_PumpEvents();
      last_look = clock.RealNow();
    }
    Drain();
    while (paused && !closed) {
      ShowIfChanged(false);
      WaitForEvent(overlay.NextExpiry());
      Drain();
    }
    if (closed) throw ProgramEnd{0};
  }

  void Drain() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(event);
    }
    if (!paused) {
      for (const std::string& key : pads.Repeats(clock.RealNow())) Type(key);
    }
    WriteSettingsWhenDue(clock.RealNow());
  }

  // Finding no sound device can take the sound libraries a tenth of a second, so the
  // device is first opened once the title picture is up and the game waits for a key,
  // or when the first tone that sounds comes sooner.
  void OpenAudio() {
    audio_tried = true;
    std::string reason;
    {
      QuietStderr quiet;
      audio = SdlAudio::Open(clock, &reason);
    }
    if (audio != nullptr) audio->SetGain(VolumeGain(options.volume, options.muted));
    if (audio == nullptr) {
      audio_failed = true;
      std::fprintf(stderr, "quillenmarsh: no sound device (%s), playing silent\n",
                   reason.c_str());
    }
  }

  // An open device wakes its thread every few milliseconds even for silence, and the
  // game is silent but for its game-over tune; so a quiet device is closed, and opened
  // again for the next tone that sounds.
  void CloseAudioWhenQuiet(double now) {
    if (audio != nullptr && now >= audio->SoundingUntil() + kQuietAudio) audio.reset();
  }
};
=======
SdlHost::SdlHost(const SdlHostOptions& options)
    : options_(options),
      time_of_day_at_start_(SecondsSinceLocalMidnight()),
      sound_(clock_, options.volume, options.muted),
      settings_(options.settings_path, options.saved),
      last_look_(-kNever) {}
>>>>>>> main

std::unique_ptr<SdlHost> SdlHost::Open(const SdlHostOptions& options, std::string* error) {
  // Before SDL starts a thread of its own, so that only the watcher sees the signals.
  QuitOnSignal::BlockSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::unique_ptr<SdlHost> host(new SdlHost(options));
  SDL_SetHint(SDL_HINT_APP_NAME, "Quillenmarsh");
  int video = 0;
  {
    QuietStderr quiet;
    video = SDL_Init(SDL_INIT_VIDEO);
  }
  if (video != 0) {
    *error = std::string("no display to open the window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  host->library_.initialised = true;
  if (IsInvisibleDriver(SDL_GetCurrentVideoDriver()) &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    *error = "no display to open the window on (none at DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  std::string reason;
  host->quit_on_signal_ = QuitOnSignal::Start(&reason);
  if (host->quit_on_signal_ == nullptr) {
    *error = "cannot watch for SIGINT and SIGTERM (" + reason + ")";
    return nullptr;
  }
  host->window_ = SdlWindow::Open(options.layout, &reason);
  if (host->window_ == nullptr) {
    *error = "cannot open the window (" + reason + ")";
    return nullptr;
  }
  host->settings_.Opened(host->window_->Layout());
  host->presenter_ =
      std::make_unique<ScreenPresenter>(*host->window_, host->clock_, options.present_watcher);
  // The game has no use for the mouse: moving it over the window wakes nothing.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                      SDL_MOUSEWHEEL, SDL_KEYUP}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  {
    // Without a controller layer the game plays from the keyboard alone; pads plugged in
    // before the start come as events like those plugged in later.
    QuietStderr quiet;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SDL_StartTextInput();
  return host;
}

SdlHost::~SdlHost() {
  if (window_ != nullptr && settings_.LayoutPending()) settings_.KeepLayout(window_->Layout());
}

void SdlHost::Attach(const Screen& screen, Keyboard& keyboard) {
  screen_ = &screen;
  keyboard_ = &keyboard;
  presenter_->Attach(screen, keyboard);
}

double SdlHost::Now() { return clock_.Now(); }

double SdlHost::TimeOfDayAtStart() { return time_of_day_at_start_; }

void SdlHost::WaitUntil(double t) {
  for (;;) {
    // The frame's work is done: its picture goes out before the sleep, not after.
    presenter_->ShowIfChanged(false);
    const double now = Now();
    if (now >= t) break;
    sound_.CloseWhenQuiet(now);
    WaitForEvent(std::min(NextDeadline(), clock_.RealNow() + (t - now)));
    Pump(false);
  }
  presenter_->BusyFrom(clock_.RealNow());
}

void SdlHost::Poll(bool idle) {
  if (idle && replay_ != nullptr) {
    // No key comes from the player: the wait lasts as long as it did when it was recorded.
    const std::optional<double> next = replay_->NextKeyTime();
    const double now = Now();
    presenter_->ShowIfChanged(false);
    if (next && *next > now) {
      WaitForEvent(std::min(NextDeadline(), clock_.RealNow() + (*next - now)));
    }
    Pump(false);
    presenter_->ShowIfChanged(false);
    presenter_->BusyFrom(clock_.RealNow());
    return;
  }
  if (idle && keyboard_ != nullptr && keyboard_->Queued() == 0) {
    // Nothing is happening but a wait for a key: sleep until one comes, or until the
    // host has something of its own to do.
    presenter_->ShowIfChanged(false);
    if (presenter_->ShownAny()) sound_.OpenOnce();
    sound_.CloseWhenQuiet(Now());
    WaitForEvent(NextDeadline());
    Pump(false);
    presenter_->ShowIfChanged(false);
    presenter_->BusyFrom(clock_.RealNow());
    return;
  }
  // A key that came during the exact end of the last sleep is still in the window's
  // queue: the first poll after a sleep always looks.
  if (last_look_ < presenter_->BusySince() || clock_.RealNow() - last_look_ >= kPumpInterval) {
    Pump(true);
  }
  presenter_->ShowIfChanged(true);
}

FileService& SdlHost::Files() {
  if (files_ == nullptr) files_ = std::make_unique<DiskFiles>(WorkingDirectory());
  return *files_;
}

std::string SdlHost::WorkingDirectory() {
  return options_.working_directory.empty() ? "." : options_.working_directory;
}

void SdlHost::FileWritten(std::string_view name, int64_t position,
                          std::span<const uint8_t> bytes) {
  (void)position, (void)bytes;
  if (options_.file_written) options_.file_written(name);
}

bool SdlHost::Stopped() const { return closed_; }

void SdlHost::PlayReplay(const ReplayPlayer* player) { replay_ = player; }

std::vector<std::string> SdlHost::DataDirectories() {
  std::vector<std::string> directories = InstalledDataDirectories();
  if (!options_.working_directory.empty()) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) directories.insert(directories.begin(), here.string());
  }
  if (std::string exe = ExecutableDirectory(); !exe.empty()) directories.push_back(exe);
  return directories;
}

void SdlHost::ToneScheduled(const Tone& tone) { sound_.Schedule(tone); }

void SdlHost::SoundStopped(double at) { sound_.StopFrom(at); }

double SdlHost::NextDeadline() const {
  double next = presenter_->NextChange(paused_);
  if (paused_) return next;  // the program's time stands: no tone ends, no pad repeats
  next = std::min(next, pads_.NextRepeat());
  return std::min(next, clock_.RealNow() + (sound_.ClosesAt() - clock_.Now()));
}

void SdlHost::WaitForEvent(double until) {
  const double left = until - clock_.RealNow();
  if (left > kExactSleep) {
    SDL_Event event;
    int got = 0;
    if (until == kNever) {
      got = SDL_WaitEvent(&event);
    } else {
      const double ms = std::floor((left - kExactSleep) * 1000);
      got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min(ms, 1e9)));
    }
    last_look_ = clock_.RealNow();
    if (got != 0) {
      Handle(event);
      return;
    }
  }
  const double rest = until - clock_.RealNow();
  if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
}

void SdlHost::Type(const std::string& key_text) {
  if (keyboard_ == nullptr || !keyboard_->Type(key_text)) return;
  if (options_.present_watcher != nullptr) options_.present_watcher->KeyTyped(clock_.RealNow());
}

// The program's time stands from here: the clock is held, the sound falls silent and
// keeps its place, the key that ends the pause types nothing, and "Paused" stands over
// the picture.
void SdlHost::StartPause() {
  if (paused_) return;
  paused_ = true;
  sound_.Pause();
  clock_.Hold();
  SDL_StopTextInput();
  presenter_->Marks().Put(kPauseMark, "Paused");
}

void SdlHost::EndPause() {
  if (!paused_) return;
  paused_ = false;
  clock_.Release();
  SDL_StartTextInput();
  presenter_->Marks().TakeDown(kPauseMark);
  sound_.Resume();
}

void SdlHost::ChangeLoudness(int volume, bool muted) {
  sound_.SetLoudness(volume, muted);
  presenter_->Marks().Put(
      kSoundMark, sound_.Muted() ? "Muted" : "Volume " + std::to_string(sound_.Volume()) + "%",
      clock_.RealNow() + kNoticeSeconds);
  settings_.KeepSound(sound_.Volume(), sound_.Muted());
}

void SdlHost::KeepLayout(double delay) { settings_.LayoutChanged(clock_.RealNow() + delay); }

void SdlHost::HandleKey(const SDL_KeyboardEvent& press) {
  const WindowKey key = WindowKeyFor(press.keysym);
  const bool first = press.repeat == 0;
  swallow_text_ = TypesTextToo(key);
  switch (key) {
    case WindowKey::kLouder:
      ChangeLoudness(sound_.Volume() + kVolumeStep, false);
      return;
    case WindowKey::kSofter:
      ChangeLoudness(sound_.Volume() - kVolumeStep, false);
      return;
    case WindowKey::kMute:
      if (first) ChangeLoudness(sound_.Volume(), !sound_.Muted());
      return;
    case WindowKey::kFullScreen:
      if (first) {
        window_->ToggleFullScreen();
        presenter_->WindowChanged();
        settings_.FullScreenToggled();
        KeepLayout(0);
      }
      return;
    case WindowKey::kScreenshot:
      if (first && screen_ != nullptr) {
        TakeScreenshot(*screen_, BlinkOn(clock_.Now()), options_.screenshot_folder,
                       presenter_->Marks(), clock_.RealNow() + kNoticeSeconds);
      }
      return;
    case WindowKey::kPause:
    case WindowKey::kNone:
      break;
  }
  if (paused_) {
    // As on the PC, the next key ends the pause and goes no further; Shift or Alt alone,
    // on the way back to the window, do not.
    if (first && !IsModifierKey(press.keysym.sym)) EndPause();
    return;
  }
  if (key == WindowKey::kPause) {
    if (first) StartPause();
    return;
  }
  if (replay_ != nullptr) {
    if (press.keysym.sym == SDLK_ESCAPE) closed_ = true;
    return;
  }
  if (std::optional<std::string> key_text = KeyTextForPress(press.keysym)) Type(*key_text);
}

void SdlHost::HandleWindow(const SDL_WindowEvent& change) {
  switch (change.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      if (options_.pause_on_focus_loss) StartPause();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
      presenter_->DisplayChanged();
      if (change.event == SDL_WINDOWEVENT_MOVED) KeepLayout(kSettleSettings);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      presenter_->WindowChanged();
      if (change.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepLayout(kSettleSettings);
      break;
    default:
      break;
  }
}

void SdlHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindow(event.window);
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      if (swallow_text_) {
        swallow_text_ = false;
      } else if (!paused_) {
        for (char c : KeysFromText(event.text.text)) Type(std::string(1, c));
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_->WindowChanged();
      break;
    default:
      HandlePad(pads_.Handle(event, clock_.RealNow()));
      break;
  }
}

// A pad's Start or Guide pauses; while paused, any of its buttons goes on and, as a key
// would, types nothing.
void SdlHost::HandlePad(const Gamepads::Result& pad) {
  if (paused_) {
    if (pad.pause || !pad.keys.empty()) EndPause();
    return;
  }
  for (const std::string& key : pad.keys) Type(key);
  if (pad.pause) StartPause();
}

void SdlHost::Pump(bool look_at_window) {
  if (look_at_window) {
    SDL_PumpEvents();
    last_look_ = clock_.RealNow();
  }
  Drain();
  while (paused_ && !closed_) {
    presenter_->ShowIfChanged(false);
    WaitForEvent(presenter_->Marks().NextExpiry());
    Drain();
  }
  if (closed_) throw ProgramEnd{0};
}

void SdlHost::Drain() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Handle(event);
  }
  if (!paused_) {
    for (const std::string& key : pads_.Repeats(clock_.RealNow())) Type(key);
  }
  if (settings_.LayoutDue(clock_.RealNow())) settings_.KeepLayout(window_->Layout());
}

}  // namespace qm
