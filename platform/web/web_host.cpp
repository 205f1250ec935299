// The web host: the page's clock, which stops while the game is paused, waits that give
// the browser its turn and end early on a key, the canvas drawn when the screen changes,
// the tone schedule as WebAudio square waves, and the page's files (web_files.h). The
// page's side is host.js, reached as Module.qm.
#include "platform/web/web_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/kit/frame_image.h"
#include "platform/palette.h"
#include "platform/replay.h"
#include "platform/screen.h"

namespace qm {
namespace {

// Sets the clock's zero and gives the time of day then.
EM_JS(double, QmStartClock, (), { return Module.qm.start(); });
EM_JS(double, QmNow, (), { return Module.qm.now(); });
EM_ASYNC_JS(void, QmWait, (double seconds), { await Module.qm.wait(seconds); });
EM_JS(int, QmPaused, (), { return Module.qm.paused() ? 1 : 0; });
EM_ASYNC_JS(void, QmHold, (), { await Module.qm.held(); });
EM_JS(void, QmPlayingReplay, (), { Module.qm.playingReplay(); });
EM_JS(int, QmStopAsked, (), { return Module.qm.stopAsked() ? 1 : 0; });
// Copies the oldest typed key text into `out` (two bytes at most) and gives its length,
// 0 when none waits.
EM_JS(int, QmTakeKey, (char* out), { return Module.qm.takeKey(out); });
EM_JS(void, QmShow, (const uint8_t* rgba, int width, int height),
      { Module.qm.show(rgba, width, height); });
EM_JS(void, QmTone, (double start, double end, int frequency),
      { Module.qm.tone(start, end, frequency); });
EM_JS(void, QmStopFrom, (double at), { Module.qm.stopFrom(at); });
EM_JS(void, QmLockNotice, (const char* text), { Module.qm.lockNotice(UTF8ToString(text)); });

constexpr double kNever = std::numeric_limits<double>::infinity();
// A loop that polls with no wait of its own (the calibration) gives the browser a turn
// this often, so the page stays alive and its band is seen growing. Counted from the end
// of the last turn: a turn itself takes milliseconds.
constexpr double kBusyYieldInterval = 0.016;
// Where the page's files hold the title picture, fetched from beside the page.
constexpr const char* kDataDirectory = "/data";

}  // namespace

WebHost::WebHost(WebHostOptions options)
    : files_(options.keeps_record),
      time_of_day_at_start_(QmStartClock()),
      rgba_(kScreenWidth * kScreenHeight * 4) {}

void WebHost::StartClock() { time_of_day_at_start_ = QmStartClock(); }

void WebHost::PlayReplay(const ReplayPlayer* player) {
  replay_ = player;
  if (player != nullptr) QmPlayingReplay();
}

void WebHost::Attach(const Screen& screen, Keyboard& keyboard) {
  screen_ = &screen;
  keyboard_ = &keyboard;
}

double WebHost::Now() { return QmNow(); }

std::vector<std::string> WebHost::DataDirectories() { return {kDataDirectory}; }

void WebHost::WaitUntil(double t) {
  for (;;) {
    const double now = Now();
    ShowIfDue(now);
    if (now >= t) return;
    Yield(std::min(t, NextShowTime(now)) - now);
  }
}

void WebHost::Poll(bool idle) {
  const double now = Now();
  // During a playback no key comes from the player: an idle wait lasts until the next
  // recorded key's time, as it did when it was recorded. A key already due comes at a
  // later poll, which the loop reaches at its own pace; past the last key the polls run
  // on to the recorded end, whose time the player waits for. Otherwise the wait is for a
  // key, which wakes it, or for the next turn of a blink.
  const std::optional<double> next_key =
      replay_ != nullptr ? replay_->NextKeyTime() : std::nullopt;
  const bool waits = replay_ != nullptr ? next_key && *next_key > now
                                        : keyboard_ != nullptr && keyboard_->Queued() == 0;
  if (idle && waits) {
    ShowIfDue(now);
    Yield(std::min(next_key.value_or(kNever), NextShowTime(now)) - now);
  } else if (now - last_yield_end_ >= kBusyYieldInterval) {
    // A busy loop changes the screen on every pass; it is shown once a turn, which is
    // as often as the browser can put it on the display.
    ShowIfDue(now);
    Yield(0);
  }
}

void WebHost::ToneScheduled(const Tone& tone) {
  if (tone.frequency > 0) QmTone(tone.start, tone.end, tone.frequency);
}

void WebHost::SoundStopped(double at) { QmStopFrom(at); }

void WebHost::LockWaitNotice(std::string_view notice) {
  // Told to the page, which shows it over the picture while another tab holds the record.
  QmLockNotice(std::string(notice).c_str());
}

double WebHost::NextShowTime(double now) const {
  if (screen_ == nullptr) return kNever;
  const bool blinking = HasBlinkingCells(*screen_);
  if (screen_->Generation() != shown_generation_ ||
      (blinking && BlinkOn(now) != shown_blink_on_)) {
    return now;
  }
  return blinking ? NextBlinkChange(now) : kNever;
}

void WebHost::ShowIfDue(double now) {
  if (NextShowTime(now) > now) return;
  FrameImage image;
  shown_blink_on_ = BlinkOn(now);
  RenderFrame(*screen_, image, shown_blink_on_);
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6 c = image.palette[i];
    colours[i] = uint32_t{To8Bit(c.r)} | uint32_t{To8Bit(c.g)} << 8 | uint32_t{To8Bit(c.b)} << 16 |
                 0xffu << 24;
  }
  // The canvas takes the raster of the mode: 320x200 or 360x400.
  rgba_.resize(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t c = colours[image.pixels[i]];
    rgba_[i * 4] = c & 0xff;
    rgba_[i * 4 + 1] = (c >> 8) & 0xff;
    rgba_[i * 4 + 2] = (c >> 16) & 0xff;
    rgba_[i * 4 + 3] = 0xff;
  }
  QmShow(rgba_.data(), image.width, image.height);
  shown_generation_ = screen_->Generation();
}

void WebHost::Yield(double seconds) {
  QmWait(std::max(seconds, 0.0));
  // A hidden page or a lost focus holds the game here, with its clock stopped, until a
  // key brings it back; that key is the page's, not the game's.
  while (QmPaused()) QmHold();
  if (QmStopAsked()) {
    stopped_ = true;
    throw ProgramEnd{0};
  }
  TakeKeys();
  last_yield_end_ = Now();
}

void WebHost::TakeKeys() {
  char text[2];
  while (const int length = QmTakeKey(text)) {
    if (keyboard_ != nullptr) keyboard_->Type(std::string(text, static_cast<size_t>(length)));
  }
}

}  // namespace qm
