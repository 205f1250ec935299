// The keyboard queue and its poll. The poll also tells the host when the program is
// only waiting for a key, so that the host can sleep or jump ahead instead of spinning.
#include "platform/keyboard.h"

#include <utility>

#include "platform/host.h"
#include "platform/replay.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace qm {
namespace {

// Two empty polls in a row with nothing drawn or played are a wait for a key. One is
// not: a loop that draws between polls has not shown its change yet.
constexpr int kQuietPollsBeforeIdle = 2;

}  // namespace

Keyboard::Keyboard(Host& host, const Screen& screen, const Speaker& speaker)
    : host_(host), screen_(screen), speaker_(speaker) {}

bool Keyboard::Type(std::string key_text) {
  if (tap_ != nullptr && !tap_->TakesHostKeys()) return false;
  if (queue_.size() >= kCapacity) return false;
  // A key typed while the program waits between two polls is there for the next one.
  if (tap_ != nullptr) tap_->KeyTyped(in_poll_ ? polls_ : polls_ + 1, key_text, host_.Now());
  queue_.push_back(std::move(key_text));
  return true;
}

std::string Keyboard::PollKey() {
  const uint64_t generation = screen_.Generation();
  const uint64_t tone_count = speaker_.ToneCount();
  if (generation != last_generation_ || tone_count != last_tone_count_) {
    last_generation_ = generation;
    last_tone_count_ = tone_count;
    quiet_polls_ = 0;
  }
  ++polls_;
  if (tap_ != nullptr) tap_->PollBegins(polls_);
  in_poll_ = true;
  host_.Poll(quiet_polls_ >= kQuietPollsBeforeIdle);
  in_poll_ = false;
  if (tap_ != nullptr) {
    for (std::string& played : tap_->KeysFor(polls_, kCapacity - queue_.size())) {
      if (queue_.size() < kCapacity) queue_.push_back(std::move(played));
    }
  }
  if (queue_.empty()) {
    if (quiet_polls_ < kQuietPollsBeforeIdle) ++quiet_polls_;
    return {};
  }
  quiet_polls_ = 0;
  std::string key_text = std::move(queue_.front());
  queue_.pop_front();
  return key_text;
}

uint64_t Keyboard::QuietPolls(uint64_t most) {
  if (!queue_.empty()) return 0;
  if (tap_ != nullptr) most = tap_->QuietPollsAfter(polls_, most);
  return most == 0 ? 0 : host_.QuietPolls(most);
}

void Keyboard::PassQuietPolls(uint64_t count) {
  if (count == 0) return;
  // Each of them saw the screen changed and came back empty, as one PollKey would.
  last_generation_ = screen_.Generation();
  last_tone_count_ = speaker_.ToneCount();
  quiet_polls_ = 1;
  if (tap_ != nullptr) tap_->PollsPass(polls_ + 1, count);
  polls_ += count;
  host_.PassQuietPolls(count);
}

}  // namespace qm
