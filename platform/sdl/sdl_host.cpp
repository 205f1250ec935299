// The SDL host: real time from the performance counter; waits that sleep until the next
// thing that can happen (a key, a window event, a tone's end, a blink, a mark going, the
// sound device's quiet time, a signal); the picture sent as soon as it changed and only
// then; the Pause key and a lost focus, which hold the program's time; keys typed into
// the keyboard queue, and the window's own keys (full screen, screenshot).
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ctime>
#include <limits>
#include <string_view>
#include <thread>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/kit/code_page_437.h"
#include "platform/kit/data_directories.h"
#include "platform/kit/frame_image.h"
#include "platform/kit/overlay.h"
#include "platform/screen.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/present_log.h"
#include "platform/sdl/quit_on_signal.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"

namespace qm {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A loop that polls without waiting (the calibration polls a hundred thousand times)
// looks at the window's events this often: soon enough for a key and a live window,
// seldom enough to keep the loop fast.
constexpr double kPumpInterval = 0.004;
// How long the sound device stays open after the last tone that sounds.
constexpr double kQuietAudio = 2.0;
// The event wait counts whole milliseconds and wakes a little late; the last stretch
// before a deadline is slept exactly.
constexpr double kExactSleep = 0.0015;
// The mark the host shows while the game is paused.
constexpr std::string_view kPauseMark = "pause";
// The marks that confirm a change of the loudness or a screenshot, and how long they stand.
constexpr std::string_view kSoundMark = "sound";
constexpr std::string_view kShotMark = "shot";
constexpr std::string_view kShotNameMark = "shot name";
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
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
}

// While SDL looks for a display and a sound device, the libraries it tries print their
// own failures (no sound card, no Wayland socket). The one line the player needs comes
// from SDL_GetError.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// SDL falls back to a window nobody can see when there is no display; only a player
// who asks for that by name gets it.
bool IsInvisibleDriver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL_Quit after every other device is gone.
struct SdlLibrary {
  bool initialised = false;
  ~SdlLibrary() {
    if (initialised) SDL_Quit();
  }
};

}  // namespace

struct SdlHost::Devices {
  SdlHostOptions options;
  const ReplayPlayer* replay = nullptr;
  SdlLibrary library;
  // After the library, so that it goes before SDL_Quit: its thread pushes SDL events.
  std::unique_ptr<QuitOnSignal> quit_on_signal;
  // After the library too, so that its controllers are closed before SDL_Quit.
  Gamepads pads;
  SdlClock clock;
  double time_of_day_at_start = SecondsSinceLocalMidnight();
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudio> audio;
  bool audio_tried = false;
  bool audio_failed = false;
  // The tones that sound and have not ended, so that a pause can close the device and
  // the tune go on from where it stood.
  std::vector<Tone> sounding;
  std::unique_ptr<PresentLog> present_log;
  const Screen* screen = nullptr;
  Keyboard* keyboard = nullptr;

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

std::unique_ptr<SdlHost> SdlHost::Open(const SdlHostOptions& options, std::string* error) {
  auto devices = std::make_unique<Devices>();
  devices->options = options;
  // Before SDL starts a thread of its own, so that only the watcher sees the signals.
  QuitOnSignal::BlockSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  devices->written = options.saved;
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
  devices->library.initialised = true;
  if (IsInvisibleDriver(SDL_GetCurrentVideoDriver()) &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    *error = "no display to open the window on (none at DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  std::string reason;
  devices->quit_on_signal = QuitOnSignal::Start(&reason);
  if (devices->quit_on_signal == nullptr) {
    *error = "cannot watch for SIGINT and SIGTERM (" + reason + ")";
    return nullptr;
  }
  devices->window = SdlWindow::Open(options.layout, &reason);
  if (devices->window == nullptr) {
    *error = "cannot open the window (" + reason + ")";
    return nullptr;
  }
  devices->refresh_interval = devices->window->RefreshInterval();
  // The game has no use for the mouse: moving it over the window wakes nothing.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                      SDL_MOUSEWHEEL, SDL_KEYUP}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  devices->present_log = PresentLog::FromEnvironment();
  {
    // Without a controller layer the game plays from the keyboard alone; pads plugged in
    // before the start come as events like those plugged in later.
    QuietStderr quiet;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SDL_StartTextInput();
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(devices)));
}

SdlHost::SdlHost(std::unique_ptr<Devices> devices) : devices_(std::move(devices)) {}

SdlHost::~SdlHost() = default;

void SdlHost::Attach(const Screen& screen, Keyboard& keyboard) {
  devices_->screen = &screen;
  devices_->keyboard = &keyboard;
}

double SdlHost::Now() { return devices_->clock.Now(); }

double SdlHost::TimeOfDayAtStart() { return devices_->time_of_day_at_start; }

void SdlHost::WaitUntil(double t) {
  Devices& d = *devices_;
  for (;;) {
    // The frame's work is done: its picture goes out before the sleep, not after.
    d.ShowIfChanged(false);
    const double now = Now();
    if (now >= t) break;
    d.CloseAudioWhenQuiet(now);
    d.WaitForEvent(std::min(d.NextDeadline(), d.clock.RealNow() + (t - now)));
    d.Pump(false);
  }
  d.busy_since = d.clock.RealNow();
}

void SdlHost::Poll(bool idle) {
  Devices& d = *devices_;
  if (idle && d.replay != nullptr) {
    // No key comes from the player: the wait lasts as long as it did when it was recorded.
    const std::optional<double> next = d.replay->NextKeyTime();
    const double now = Now();
    d.ShowIfChanged(false);
    if (next && *next > now) {
      d.WaitForEvent(std::min(d.NextDeadline(), d.clock.RealNow() + (*next - now)));
    }
    d.Pump(false);
    d.ShowIfChanged(false);
    d.busy_since = d.clock.RealNow();
    return;
  }
  if (idle && d.keyboard != nullptr && d.keyboard->Queued() == 0) {
    // Nothing is happening but a wait for a key: sleep until one comes, or until the
    // host has something of its own to do.
    d.ShowIfChanged(false);
    if (!d.audio_tried && d.shown_any) d.OpenAudio();
    d.CloseAudioWhenQuiet(Now());
    d.WaitForEvent(d.NextDeadline());
    d.Pump(false);
    d.ShowIfChanged(false);
    d.busy_since = d.clock.RealNow();
    return;
  }
  // A key that came during the exact end of the last sleep is still in the window's
  // queue: the first poll after a sleep always looks.
  if (d.last_look < d.busy_since || d.clock.RealNow() - d.last_look >= kPumpInterval) {
    d.Pump(true);
  }
  d.ShowIfChanged(true);
}

FileService& SdlHost::Files() {
  if (files_ == nullptr) files_ = std::make_unique<DiskFiles>(WorkingDirectory());
  return *files_;
}

std::string SdlHost::WorkingDirectory() {
  return devices_->options.working_directory.empty() ? "." : devices_->options.working_directory;
}

void SdlHost::FileWritten(std::string_view name, int64_t position,
                          std::span<const uint8_t> bytes) {
  (void)position, (void)bytes;
  if (devices_->options.file_written) devices_->options.file_written(name);
}

bool SdlHost::Stopped() const { return devices_->closed; }

void SdlHost::PlayReplay(const ReplayPlayer* player) { devices_->replay = player; }

std::vector<std::string> SdlHost::DataDirectories() {
  std::vector<std::string> directories = InstalledDataDirectories();
  if (!devices_->options.working_directory.empty()) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) directories.insert(directories.begin(), here.string());
  }
  if (std::string exe = ExecutableDirectory(); !exe.empty()) directories.push_back(exe);
  return directories;
}

void SdlHost::ToneScheduled(const Tone& tone) {
  Devices& d = *devices_;
  if (tone.frequency <= 0) return;
  const double now = Now();
  std::erase_if(d.sounding, [now](const Tone& t) { return t.end <= now; });
  d.sounding.push_back(tone);
  if (d.audio == nullptr && !d.audio_failed) d.OpenAudio();
  if (d.audio != nullptr) d.audio->Add(tone);
}

void SdlHost::SoundStopped(double at) {
  Devices& d = *devices_;
  std::erase_if(d.sounding, [at](const Tone& t) { return t.start >= at; });
  for (Tone& t : d.sounding) t.end = std::min(t.end, at);
  if (d.audio != nullptr) d.audio->StopFrom(at);
}

}  // namespace qm
