// The recorder and the player of replays. Both count the keyboard's polls and the
// speaker's waits, the two places where a host lets time pass, so that a run stopped from
// outside in the middle of one is stopped in the same one again.
#include "platform/replay.h"

#include <algorithm>
#include <utility>

#include "platform/host.h"

namespace qm {

ReplayRecorder::ReplayRecorder(ReplayStart start) { replay_.start = std::move(start); }

void ReplayRecorder::PollBegins(uint64_t poll) {
  polls_ = poll;
  ++steps_;
}

// The count stops at the last poll of the stretch: first 11 and count 5 leave it at 15, with five
// steps added.
void ReplayRecorder::PollsPass(uint64_t first, uint64_t count) {
  polls_ = first + count - 1;
  steps_ += count;
}

// The reading is stamped with the last poll begun, 0 before the first; the player compares that
// number with its own count to notice a run that has strayed.
float ReplayRecorder::ClockRead(float live) {
  ReplayEvent event;
  event.kind = ReplayEvent::Kind::kClock;
  event.poll = polls_;
  event.reading = live;
  replay_.events.push_back(std::move(event));
  return live;
}

void ReplayRecorder::KeyTyped(uint64_t poll, const std::string& key_text, double now) {
  ReplayEvent event;
  event.kind = ReplayEvent::Kind::kKey;
  event.poll = poll;
  event.key_text = key_text;
  event.time = now;
  replay_.events.push_back(std::move(event));
}

// Works on a copy, so a replay can be taken in mid-run while recording goes on.
Replay ReplayRecorder::Finish(std::optional<int> status, float score, double time) const {
  Replay replay = replay_;
  replay.end.polls = polls_;
  replay.end.steps = steps_;
  replay.end.status = status;
  replay.end.score = score;
  replay.end.time = time;
  return replay;
}

// The two NextOf calls read events_, so it must stay declared before next_clock_ and next_key_ in
// the class.
ReplayPlayer::ReplayPlayer(const Replay& replay, Host& host)
    : events_(replay.events),
      next_clock_(NextOf(ReplayEvent::Kind::kClock, 0)),
      next_key_(NextOf(ReplayEvent::Kind::kKey, 0)),
      end_(replay.end),
      host_(host) {}

size_t ReplayPlayer::NextOf(ReplayEvent::Kind kind, size_t from) const {
  while (from < events_.size() && events_[from].kind != kind) ++from;
  return from;
}

bool ReplayPlayer::KeysLeftAfter(uint64_t poll, bool or_at) const {
  for (size_t i = next_key_; i < events_.size(); i = NextOf(ReplayEvent::Kind::kKey, i + 1)) {
    if (events_[i].poll < poll || (!or_at && events_[i].poll == poll)) return false;
  }
  return true;
}

void ReplayPlayer::Step() {
  ++steps_;
  // A recording that ended by itself may use its last step; one that was stopped ends on it. With
  // 100 steps recorded, the first kind throws at step 101, the second at step 100.
  if (steps_ > end_.steps) {
    throw ReplayStopped{false};
  }
  if (!end_.status && steps_ == end_.steps) {
    // Keys typed during the step that was cut short never reached a poll.
    const bool keys_used = KeysLeftAfter(polls_, true);
    host_.WaitUntil(end_.time);
    throw ReplayStopped{!diverged_ && polls_ == end_.polls && next_clock_ == events_.size() &&
                        keys_used};
  }
}

void ReplayPlayer::PollBegins(uint64_t poll) {
  polls_ = poll;
  Step();
}

void ReplayPlayer::WaitBegins() { Step(); }

float ReplayPlayer::ClockRead(float live) {
  // With the recorded readings used up the game gets the live one, and the run counts as strayed
  // from then on.
  if (next_clock_ >= events_.size()) {
    diverged_ = true;
    return live;
  }
  const ReplayEvent& event = events_[next_clock_];
  next_clock_ = NextOf(ReplayEvent::Kind::kClock, next_clock_ + 1);
  if (event.poll != polls_) diverged_ = true;
  return event.reading;
}

std::vector<std::string> ReplayPlayer::KeysFor(uint64_t poll, size_t room) {
  std::vector<std::string> keys;
  // Keys for an earlier poll are skipped and mark the run as strayed. Keys beyond the room are
  // used up without that mark, since the recorded run may have dropped them too.
  for (; next_key_ < events_.size() && events_[next_key_].poll <= poll;
       next_key_ = NextOf(ReplayEvent::Kind::kKey, next_key_ + 1)) {
    if (events_[next_key_].poll < poll) {
      diverged_ = true;
      continue;
    }
    if (keys.size() < room) keys.push_back(events_[next_key_].key_text);
  }
  return keys;
}

uint64_t ReplayPlayer::QuietPollsAfter(uint64_t poll, uint64_t most) {
  // Up to the poll before the next key, and short of the last step, where Step has work.
  if (next_key_ < events_.size()) {
    const uint64_t key_poll = events_[next_key_].poll;
    // A key due at poll 20 leaves 7 quiet polls after poll 12, namely 13 to 19. The comparison
    // keeps the unsigned subtraction from wrapping.
    most = key_poll > poll ? std::min(most, key_poll - poll - 1) : 0;
  }
  const uint64_t steps_left = end_.steps > steps_ ? end_.steps - steps_ - 1 : 0;
  return std::min(most, steps_left);
}

// Does not go through Step, so the count must stay within what QuietPollsAfter allows, or the
// stopping step is jumped over.
void ReplayPlayer::PollsPass(uint64_t first, uint64_t count) {
  polls_ = first + count - 1;
  steps_ += count;
}

std::optional<double> ReplayPlayer::NextKeyTime() const {
  if (next_key_ >= events_.size()) return std::nullopt;
  return events_[next_key_].time;
}

bool ReplayPlayer::ReachedRecordedEnd(std::optional<int> status, bool stopped_at_end,
                                      float score) const {
  if (score != end_.score) return false;
  // For a stopped run Step has already compared polls, readings and keys, and its verdict is taken
  // as it is.
  if (!status) return stopped_at_end;
  return !diverged_ && end_.status == status && polls_ == end_.polls &&
         steps_ == end_.steps && next_clock_ == events_.size() && KeysLeftAfter(polls_, false);
}

}  // namespace qm
