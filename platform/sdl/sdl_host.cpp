// The SDL host: real time from the performance counter, waits that sleep while they
// pump the window's events, the screen shown when it changes, keys typed into the
// keyboard queue, and the window's own keys (full screen, screenshot).
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>

#include "platform/kit/code_page_437.h"
#include "platform/kit/data_directories.h"
#include "platform/errors.h"
#include "platform/kit/frame_image.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"

namespace qm {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A calibration loop polls a hundred thousand times; looking at the window's events
// once a millisecond keeps it fast and the window alive.
constexpr double kPumpInterval = 0.001;
// The longest sleep in one go. A key or a closed window ends a sleep at once and a
// blink or a change to show ends it in time; SIGINT and SIGTERM are seen when it ends.
// Otherwise this only decides how often a waiting game wakes for nothing.
constexpr double kSleepSlice = 0.025;
// How long the sound device stays open after the last tone that sounds.
constexpr double kQuietAudio = 2.0;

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
  SdlLibrary library;
  SdlClock clock;
  double time_of_day_at_start = SecondsSinceLocalMidnight();
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudio> audio;
  bool audio_tried = false;
  bool audio_failed = false;
  const Screen* screen = nullptr;
  Keyboard* keyboard = nullptr;

  double refresh_interval = 1.0 / 60;
  double last_pump = -kNever;
  double last_shown = -kNever;
  uint64_t shown_generation = ~uint64_t{0};
  bool shown_blink_on = true;
  bool window_changed = true;
  bool closed = false;

  // When the screen next needs showing: as soon as the display allows after a change,
  // at the next blink while blinking text stands, else never.
  double NextShowTime(double now) const {
    if (screen == nullptr) return kNever;
    const bool blinking = HasBlinkingCells(*screen);
    if (screen->Generation() != shown_generation || window_changed ||
        (blinking && BlinkOn(now) != shown_blink_on)) {
      return std::max(now, last_shown + refresh_interval);
    }
    if (blinking) return NextBlinkChange(now);
    return kNever;
  }

  void ShowIfDue(double now) {
    if (NextShowTime(now) > now) return;
    FrameImage image;
    shown_blink_on = BlinkOn(now);
    RenderFrame(*screen, image, shown_blink_on);
    window->Show(image);
    shown_generation = screen->Generation();
    window_changed = false;
    last_shown = now;
  }

  void Type(const std::string& key_text) {
    if (keyboard != nullptr) keyboard->Type(key_text);
  }

  void HandleKey(const SDL_KeyboardEvent& press) {
    const SDL_Keycode sym = press.keysym.sym;
    // The window's own keys never reach the game.
    const bool alt_enter =
        (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (press.keysym.mod & KMOD_ALT) != 0;
    if (alt_enter || sym == SDLK_F11) {
      if (press.repeat == 0) {
        window->ToggleFullScreen();
        window->Invalidate();
        window_changed = true;
      }
      return;
    }
    if (sym == SDLK_F12) {
      if (press.repeat == 0 && screen != nullptr) TakeScreenshot();
      return;
    }
    if (std::optional<std::string> key_text = KeyTextForPress(press.keysym)) {
      Type(*key_text);
    }
  }

  void TakeScreenshot() {
    std::string error;
    if (std::optional<std::string> path =
            SaveScreenshot(*screen, BlinkOn(clock.Now()), ".", &error)) {
      std::fprintf(stderr, "quillenmarsh: screenshot saved as %s\n", path->c_str());
    } else {
      std::fprintf(stderr, "quillenmarsh: screenshot not saved: %s\n", error.c_str());
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_MOVED) {
          refresh_interval = window->RefreshInterval();
        }
        window->Invalidate();
        window_changed = true;
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key);
        break;
      case SDL_TEXTINPUT:
        for (char c : KeysFromText(event.text.text)) Type(std::string(1, c));
        break;
      default:
        break;
    }
  }

  // Every event waiting. A closed window, SIGINT or SIGTERM (SDL turns both signals into
  // a quit event) end the program here, inside the platform call that pumps.
  void Pump(bool look_at_window = true) {
    if (look_at_window) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(event);
    }
    if (closed) throw ProgramEnd{0};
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
    if (audio != nullptr && now > audio->SoundingUntil() + kQuietAudio) audio.reset();
  }

  // Sleeps for `seconds` or until an event comes, whichever is first.
  void Sleep(double seconds) {
    const int ms = static_cast<int>(seconds * 1000);
    SDL_Event event;
    if (ms >= 1) {
      if (SDL_WaitEventTimeout(&event, ms)) Handle(event);
    } else if (seconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
  }
};

std::unique_ptr<SdlHost> SdlHost::Open(const WindowLayout& layout, std::string* error) {
  auto devices = std::make_unique<Devices>();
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
  devices->window = SdlWindow::Open(layout, &reason);
  if (devices->window == nullptr) {
    *error = "cannot open the window (" + reason + ")";
    return nullptr;
  }
  devices->refresh_interval = devices->window->RefreshInterval();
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
    d.Pump();
    d.ShowIfDue(Now());
    const double now = Now();
    if (now >= t) return;
    d.CloseAudioWhenQuiet(now);
    const double left = std::min({t, d.NextShowTime(now), now + kSleepSlice}) - now;
    // The event wait counts whole milliseconds; the last one or two are slept exactly.
    d.Sleep(left > 0.002 ? left - 0.001 : left);
  }
}

void SdlHost::Poll(bool idle) {
  Devices& d = *devices_;
  const double now = Now();
  if (!idle && now - d.last_pump < kPumpInterval) return;
  d.last_pump = now;
  if (idle && d.keyboard != nullptr && d.keyboard->Queued() == 0) {
    // Nothing is happening but a wait for a key: sleep until one comes. The event
    // wait looks at the window first, so a key already there ends it at once.
    d.ShowIfDue(now);
    if (!d.audio_tried && d.last_shown > -kNever) d.OpenAudio();
    d.CloseAudioWhenQuiet(now);
    const double from = Now();
    d.Sleep(std::min(from + kSleepSlice, d.NextShowTime(from)) - from);
    d.Pump(false);
  } else {
    d.Pump();
  }
  d.ShowIfDue(Now());
}

std::vector<std::string> SdlHost::DataDirectories() {
  std::vector<std::string> directories = InstalledDataDirectories();
  if (std::string exe = ExecutableDirectory(); !exe.empty()) directories.push_back(exe);
  return directories;
}

void SdlHost::ToneScheduled(const Tone& tone) {
  if (tone.frequency > 0 && devices_->audio == nullptr && !devices_->audio_failed) {
    devices_->OpenAudio();
  }
  if (devices_->audio != nullptr) devices_->audio->Add(tone);
}

void SdlHost::SoundStopped(double at) {
  if (devices_->audio != nullptr) devices_->audio->StopFrom(at);
}

}  // namespace qm
