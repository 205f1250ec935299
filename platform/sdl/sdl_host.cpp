// The SDL host: real time from the performance counter; waits that sleep until the next
// thing that can happen (a key, a window event, a tone's end, a blink, a mark going, the
// sound device's quiet time, a signal); the Pause key and a lost focus, which hold the
// program's time; and the events routed to the parts that answer them: the picture, the
// sound, the settings kept, the window's own keys and the keys typed into the game.
#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/kit/code_page_437.h"
#include "platform/kit/frame_image.h"
#include "platform/screen.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/screenshot_notice.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/x11_display.h"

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
// A wait of the program's no longer than a frame at the slowest pace the calibration
// gives (a clock tick) sleeps through: the window's own events (a close, a lost focus,
// the Pause key) are answered at most this late. The window is looked at at least this
// often all the same.
constexpr double kSleepThrough = 0.06;
// The mark the host shows while the game is paused.
constexpr std::string_view kPauseMark = "pause";
// The mark that confirms a change of the loudness, and how long notices stand.
constexpr std::string_view kSoundMark = "sound";
constexpr std::string_view kLinkMark = "link";
constexpr double kNoticeSeconds = 2.0;
// The marks that say why the game stands at the record: its words are longer than a
// mark's line, so they stand on two, broken at a space.
constexpr std::string_view kLockMarks[] = {"lock", "lock, on"};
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

SdlHost::SdlHost(const SdlHostOptions& options)
    : options_(options),
      time_of_day_at_start_(SecondsSinceLocalMidnight()),
      sound_(clock_, options.volume, options.muted),
      settings_(options.settings_path, options.saved),
      last_look_(-kNever) {}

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
    *error = "cannot watch for SIGINT, SIGTERM and SIGHUP (" + reason + ")";
    return nullptr;
  }
  host->window_ = SdlWindow::Open(options.layout, &reason);
  if (host->window_ == nullptr) {
    *error = "cannot open the window (" + reason + ")";
    return nullptr;
  }
  host->settings_.Opened(host->window_->Layout());
  ThrowWhenTheDisplayGoes();
  host->presenter_ =
      std::make_unique<ScreenPresenter>(*host->window_, host->clock_, options.present_watcher);
  // The game has no use for the mouse: moving it over the window wakes nothing.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                      SDL_MOUSEWHEEL, SDL_KEYUP}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  host->LookForPads();
  SDL_StartTextInput();
  return host;
}

SdlHost::~SdlHost() {
  if (window_ != nullptr && settings_.LayoutPending()) settings_.KeepLayout(window_->Layout());
}

void SdlHost::KeepSettingsWithoutTheDisplay() { settings_.KeepWhatIsKept(); }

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
    const double real = clock_.RealNow();
    const double until = std::min(NextDeadline(), real + (t - now));
    if (until - real <= kSleepThrough && real - last_look_ <= kSleepThrough) {
      // A frame's wait: the program reads no key before it ends, so one sleep to its end
      // is all it takes. The keys and the window's events that come meanwhile wait in the
      // window's queue for the first poll after it, which always looks.
      clock_.SleepUntil(until);
    } else {
      WaitForEvent(until);
    }
    // What fell due in the sleep is done now (a pad's repeat, the look for pads, a quit
    // from a signal), so that the next deadline lies ahead: a deadline left behind would
    // make the next sleep end at once, and the wait spin to its end.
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
    // A frame's wait is over before the next look for a pad is due, and the poll after
    // it looks; a wait for a key may last, and wakes for the look.
    WaitForEvent(std::min(NextDeadline(), pad_watch_.NextLook()));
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

void SdlHost::LockWaitNotice(std::string_view notice) {
  for (std::string_view mark : kLockMarks) presenter_->Marks().TakeDown(mark);
  const std::vector<std::string> lines = MarkLines(notice);
  for (size_t i = 0; i < lines.size() && i < std::size(kLockMarks); ++i) {
    presenter_->Marks().Put(kLockMarks[i], lines[i]);
  }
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
  clock_.SleepUntil(until);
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

// Printed on stdout for a player at a terminal and put on the clipboard for one who is
// not; the notice says which happened.
void SdlHost::CopyRunLink() {
  std::string why = "no link to make";
  const std::optional<std::string> link = options_.run_link ? options_.run_link(&why)
                                                              : std::nullopt;
  const double until = clock_.RealNow() + kNoticeSeconds;
  if (!link) {
    std::fprintf(stderr, "quillenmarsh: no link to the run: %s\n", why.c_str());
    presenter_->Marks().Put(kLinkMark, "No link to this run", until);
    return;
  }
  std::printf("%s\n", link->c_str());
  std::fflush(stdout);
  const bool copied = SDL_SetClipboardText(link->c_str()) == 0;
  presenter_->Marks().Put(kLinkMark,
                          copied ? "Link to the run copied" : "Link printed, not copied", until);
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
    case WindowKey::kRunLink:
      if (first) CopyRunLink();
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
    // A pad plugged in during the pause can end it.
    WaitForEvent(std::min(presenter_->Marks().NextExpiry(), pad_watch_.NextLook()));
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
  LookForPads();
}

void SdlHost::LookForPads() {
  if (!pad_watch_.PadArrived(clock_.RealNow())) return;
  // Without a controller layer the game plays from the keyboard alone. The pads there
  // are when it starts come as events like those plugged in later.
  QuietStderr quiet;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace qm
