// The virtual-time host: the clock moves only when the program waits or polls, shots and
// scripted keys fall due as it moves, a scripted Pause holds the program's time until
// the next key, and every seed, tone, key, pause, file write and the end go to the trace
// (trace_lines.h writes each line).
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>

#include "platform/headless/trace_lines.h"
#include "platform/keyboard.h"
#include "platform/kit/keys.h"
#include "platform/screen.h"

namespace qm {
namespace {

double Hundredth(int64_t k) { return static_cast<double>(k) / 100; }

// The first hundredth k with k/100 >= t, counted as the shots' times compare.
int64_t FirstHundredthFrom(double t) {
  auto k = static_cast<int64_t>(std::ceil(t * 100));
  while (k > 0 && Hundredth(k - 1) >= t) --k;
  while (Hundredth(k) < t) ++k;
  return k;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)), disk_files_(options_.directory) {
  // Keys written out of order are still typed when their time comes.
  std::stable_sort(options_.keys.begin(), options_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.time < b.time; });
  PassClockReadings();
  NoteWhatIsDue();
}

void HeadlessHost::ShotAt(double time, std::function<void(const FrameImage&)> take) {
  auto at = std::upper_bound(shots_.begin(), shots_.end(), time,
                             [](double t, const PendingShot& s) { return t < s.time; });
  shots_.insert(at, PendingShot{time, std::move(take)});
  NoteWhatIsDue();
}

void HeadlessHost::OnHundredths(HundredthSink take) {
  hundredths_ = std::move(take);
  NoteWhatIsDue();
}

void HeadlessHost::ShotAtEnd(std::function<void(const FrameImage&)> take) {
  end_shots_.push_back(std::move(take));
}

void HeadlessHost::RunOver() {
  if ((!hundredths_ && end_shots_.empty()) || screen_ == nullptr) return;
  FrameImage image;
  RenderFrameAt(*screen_, now_, image);
  for (auto& take : end_shots_) take(image);
  end_shots_.clear();
  if (hundredths_) hundredths_(FirstHundredthFrom(now_ + held_), image, true);
  hundredths_ = nullptr;
}

void HeadlessHost::OnTrace(std::function<void(const std::string&)> sink) {
  trace_sinks_.push_back(std::move(sink));
}

void HeadlessHost::TraceEnd(int status) { Trace(EndTraceLine(now_, status)); }

void HeadlessHost::RunEnded(std::optional<int> status) {
  RunOver();
  if (status) TraceEnd(*status);
}

void HeadlessHost::Attach(const Screen& screen, Keyboard& keyboard) {
  screen_ = &screen;
  keyboard_ = &keyboard;
}

void HeadlessHost::WaitUntil(double t) {
  if (t > now_) AdvanceTo(t);
}

FileService& HeadlessHost::Files() {
  return options_.files != nullptr ? *options_.files : disk_files_;
}

void HeadlessHost::WaitForLock(double t) {
  if (options_.files == nullptr) {
    constexpr struct timespec kRealPause = {0, 1000000};
    ::nanosleep(&kRealPause, nullptr);
  }
  WaitUntil(t);
}

void HeadlessHost::LockWaitNotice(std::string_view notice) {
  Trace(NoticeTraceLine(now_, notice));
}

void HeadlessHost::Poll(bool idle) {
  double t = now_ + kPollStep;
  if (idle) {
    // Nothing on the screen or the speaker moves until the next key comes in. A replay
    // past its last key has stopped already, unless it has left its recording; then it
    // runs on poll by poll until its player sees that.
    const bool keys_left = KeyLeft();
    if (keys_left || !options_.keys_pace_only) {
      const double next = keys_left ? NextKeyTime() : options_.until;
      t = std::max(t, next - held_);
    }
  }
  AdvanceTo(t);
}

uint64_t HeadlessHost::QuietPolls(uint64_t most) {
  // Counted by the same additions the polls would make, so that the time is the same to
  // the last bit.
  uint64_t count = 0;
  double t = now_;
  if (held_ == 0) {
    for (; count < most; ++count) {
      const double next = t + kPollStep;
      if (!(next < quiet_before_)) break;
      t = next;
    }
  }
  quiet_count_ = count;
  quiet_end_ = t;
  return count;
}

void HeadlessHost::PassQuietPolls(uint64_t count) {
  if (count == quiet_count_ && count > 0) {
    now_ = quiet_end_;
  } else {
    for (uint64_t i = 0; i < count; ++i) Poll(false);
  }
  quiet_count_ = 0;
}

void HeadlessHost::ToneScheduled(const Tone& tone) {
  if (options_.keep_tones) tones_.push_back(tone);
  Trace(ToneTraceLine(tone));
}

void HeadlessHost::SoundStopped(double at) {
  if (options_.keep_tones) stops_.push_back(at);
}

void HeadlessHost::FileWritten(std::string_view name, int64_t position,
                               std::span<const uint8_t> bytes) {
  Trace(WriteTraceLine(now_, name, position, bytes));
}

void HeadlessHost::RandomSeeded(double x) { Trace(SeedTraceLine(now_, x)); }

void HeadlessHost::AdvanceTo(double t) {
  if (held_ == 0 && t < quiet_before_) {
    now_ = std::max(now_, t);
    return;
  }
  for (;;) {
    const double target = std::min(t, options_.until - held_);
    if (KeyLeft() && NextKeyTime() - held_ <= target) {
      const ScriptedKey key{NextKeyTime(), NextKeyText()};
      TakeNextKey();
      // The screen does not change while time runs: shots up to the key see it as it is.
      TakeShotsUpTo(key.time, std::nullopt);
      now_ = std::max(now_, key.time - held_);
      if (options_.keys_pace_only) {
        Trace(KeyTraceLine(now_, key.key_text));
      } else if (key.key_text == kPauseKeyText) {
        Pause();
      } else if (keyboard_->Type(key.key_text)) {
        Trace(KeyTraceLine(now_, key.key_text));
      }
      continue;
    }
    TakeShotsUpTo(target + held_, std::nullopt);
    now_ = std::max(now_, target);
    if (now_ + held_ >= options_.until) throw HeadlessTimeUp{options_.until};
    NoteWhatIsDue();
    return;
  }
}

bool HeadlessHost::KeyLeft() const {
  return next_key_ < (options_.pace ? options_.pace->size() : options_.keys.size());
}

double HeadlessHost::NextKeyTime() const {
  return options_.pace ? (*options_.pace)[next_key_].time : options_.keys[next_key_].time;
}

std::string HeadlessHost::NextKeyText() const {
  return options_.pace ? std::string((*options_.pace)[next_key_].key_text)
                       : options_.keys[next_key_].key_text;
}

void HeadlessHost::TakeNextKey() {
  ++next_key_;
  PassClockReadings();
}

void HeadlessHost::PassClockReadings() {
  // A replay's clock readings stand between its keys.
  while (options_.pace && next_key_ < options_.pace->size() &&
         (*options_.pace)[next_key_].kind != ReplayEvent::Kind::kKey) {
    ++next_key_;
  }
}

void HeadlessHost::NoteWhatIsDue() {
  // With no pause held the script's clock is the program's, and each of these is the
  // first time at which AdvanceTo has more to do than move the clock.
  quiet_before_ = -HUGE_VAL;
  if (held_ != 0) return;
  double first = options_.until;
  if (KeyLeft()) first = std::min(first, NextKeyTime());
  if (!shots_.empty()) first = std::min(first, shots_.front().time);
  if (hundredths_) first = std::min(first, Hundredth(next_hundredth_));
  quiet_before_ = first;
}

void HeadlessHost::Pause() {
  const double resume = KeyLeft() ? std::max(now_ + held_, NextKeyTime())
                            : options_.until;
  if (resume >= options_.until) {
    TakeShotsUpTo(options_.until, now_);
    held_ = options_.until - now_;
    throw HeadlessTimeUp{options_.until};
  }
  TakeShotsUpTo(resume, now_);
  TakeNextKey();  // the key that ends the pause goes no further
  const double held_before = held_;
  held_ = resume - now_;
  Trace(PauseTraceLine(now_, held_ - held_before));
}

void HeadlessHost::TakeShotsUpTo(double t, std::optional<double> frozen) {
  TakeHundredthsUpTo(t, frozen);
  if (shots_.empty() || shots_.front().time > t) return;
  auto due = shots_.begin();
  while (due != shots_.end() && due->time <= t) ++due;
  // Taken out of the list before the callbacks run, so that a callback may ask for
  // another shot.
  std::vector<PendingShot> taken(std::make_move_iterator(shots_.begin()),
                                 std::make_move_iterator(due));
  shots_.erase(shots_.begin(), due);
  // Only the blink may differ between shots, and it follows the program's time.
  FrameImage image;
  for (auto& shot : taken) {
    RenderFrameAt(*screen_, frozen ? *frozen : shot.time - held_, image);
    shot.take(image);
  }
}

void HeadlessHost::TakeHundredthsUpTo(double t, std::optional<double> frozen) {
  if (!hundredths_ || Hundredth(next_hundredth_) > t) return;
  const int64_t last = FirstHundredthFrom(std::nextafter(t, HUGE_VAL)) - 1;
  // The screen stands still up to t, so only the blink can change the picture in between.
  const bool blinks = !frozen && HasBlinkingCells(*screen_);
  FrameImage image;
  for (int64_t k = next_hundredth_; k <= last;) {
    const double at = frozen ? *frozen : Hundredth(k) - held_;
    RenderFrameAt(*screen_, at, image);
    hundredths_(k, image, false);
    if (!blinks) break;
    // On to the hundredth at which the blink has turned, from just before its turn.
    const bool on = BlinkOn(at);
    int64_t next = std::max(k + 1, FirstHundredthFrom(NextBlinkChange(at) + held_) - 1);
    while (next <= last && BlinkOn(Hundredth(next) - held_) == on) ++next;
    k = next;
  }
  next_hundredth_ = last + 1;
}

void HeadlessHost::Trace(const std::string& line) {
  for (auto& sink : trace_sinks_) sink(line);
}

void PaceByReplay(const Replay& replay, HeadlessOptions& options) {
  options.keys.clear();
  options.pace = &replay.events;
  options.keys_pace_only = true;
}

}  // namespace qm
