// Replays. The game's course is decided by nothing but the clock readings it takes, the
// keys that come into its keyboard queue and the two files it reads, so a log of the
// first two at the emulated PC's edge, counted in keyboard polls, plays a game back
// exactly on any host and at any speed. The text form of a replay is in the kit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What the keyboard, the clock and the speaker tell a recorder or a player, and where a
// player puts in its own clock readings and keys. Every call has a do-nothing default.
class InputTap {
 public:
  virtual ~InputTap() = default;
  // Keyboard poll `poll` (from 1) begins, before the host is asked for typed keys.
  virtual void PollBegins(uint64_t poll) { (void)poll; }
  // The speaker is about to wait for the end of its schedule.
  virtual void WaitBegins() {}
  // The reading the game gets when the clock says `live`.
  virtual float ClockRead(float live) { return live; }
  // Whether the keys the host types may enter the queue; a player alone feeds it.
  virtual bool TakesHostKeys() const { return true; }
  // A key the host typed entered the queue, in time for poll `poll`, at host time `now`.
  virtual void KeyTyped(uint64_t poll, const std::string& key_text, double now) {
    (void)poll, (void)key_text, (void)now;
  }
  // The keys that enter the queue for poll `poll`, after the host's, in order: at most
  // `room` of them, the rest dropped as a full queue drops them.
  virtual std::vector<std::string> KeysFor(uint64_t poll, size_t room) {
    (void)poll, (void)room;
    return {};
  }
  // How many of the `most` polls after poll `poll` bring no keys of the tap's own and do
  // not end the run.
  virtual uint64_t QuietPollsAfter(uint64_t poll, uint64_t most) {
    (void)poll;
    return most;
  }
  // Polls `first` to `first + count - 1` begin and bring nothing: what many PollBegins and
  // empty KeysFor calls would do, at once.
  virtual void PollsPass(uint64_t first, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) PollBegins(first + i);
  }
};

// What a run began with. A replay plays only where they are the same.
struct ReplayStart {
  std::string program;              // the program's version
  std::optional<uint64_t> picture;  // hash of the title picture's bytes; none: no picture
  std::optional<std::string> record;  // BrickDat.brk's bytes (at most 25); none: no file
};

// A key as PollKey gives it: one byte, or code 0 and a scan code, kept in place rather
// than on the heap, so that a replay of millions of events costs a few times its file.
class KeyText {
 public:
  static constexpr size_t kMostBytes = 2;
  KeyText() = default;
  // Longer texts are no key of the keyboard's; a replay holds none (its reader refuses
  // them), so only their first bytes would be kept.
  KeyText(std::string_view text) : size_(static_cast<uint8_t>(std::min(text.size(), kMostBytes))) {
    for (size_t i = 0; i < size_; ++i) bytes_[i] = text[i];
  }
  KeyText(const std::string& text) : KeyText(std::string_view(text)) {}
  KeyText(const char* text) : KeyText(std::string_view(text)) {}
  operator std::string_view() const { return std::string_view(bytes_.data(), size_); }
  operator std::string() const { return std::string(bytes_.data(), size_); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return bytes_[i]; }
  friend bool operator==(const KeyText& a, const KeyText& b) {
    return std::string_view(a) == std::string_view(b);
  }

 private:
  std::array<char, kMostBytes> bytes_{};
  uint8_t size_ = 0;
};

struct ReplayEvent {
  enum class Kind : uint8_t { kClock, kKey };
  // Clock: the polls made before the reading. Key: the poll the key came in for.
  uint64_t poll = 0;
  // Key: host seconds when it was typed. Only the pace of a playback follows it (and
  // the trace of a headless one); what the game does follows the poll alone.
  double time = 0;
  float reading = 0;  // clock
  KeyText key_text;   // key
  Kind kind = Kind::kClock;
};
// A replay's memory is mostly its events: a line of the file is ten bytes or more.
static_assert(sizeof(ReplayEvent) <= 24);

struct ReplayEnd {
  uint64_t polls = 0;
  // Polls and speaker waits made when the run ended: a run stopped from outside (time
  // up, the window closed) is stopped at the same step again.
  uint64_t steps = 0;
  std::optional<int> status;  // the program's own end; none when it was stopped
  float score = 0;            // of the last game played, or the one under way
  double time = 0;            // host seconds at the end; as a key's time, pace only
};

struct Replay {
  ReplayStart start;
  std::vector<ReplayEvent> events;  // in the order they happened
  ReplayEnd end;
};

// Keeps every clock reading and every typed key of a run.
class ReplayRecorder : public InputTap {
 public:
  explicit ReplayRecorder(ReplayStart start);

  void PollBegins(uint64_t poll) override;
  void WaitBegins() override { ++steps_; }
  float ClockRead(float live) override;
  void KeyTyped(uint64_t poll, const std::string& key_text, double now) override;
  void PollsPass(uint64_t first, uint64_t count) override;

  // The replay of the run so far, ended now, at host time `time`, with the program's
  // status (none: stopped).
  Replay Finish(std::optional<int> status, float score, double time) const;

 private:
  Replay replay_;
  uint64_t polls_ = 0;
  uint64_t steps_ = 0;
};

// Thrown by a player when the run reaches the step where the recording was stopped, or
// goes on past the recorded end.
struct ReplayStopped {
  bool at_recorded_end = false;
};

class Host;

// Gives the game the recorded clock readings and keys, poll by poll. At the step where
// the recording was stopped it lets the host's time run on to the recorded end first.
// It reads the replay's own events, which must outlive it: a replay of millions of them
// is not copied.
class ReplayPlayer : public InputTap {
 public:
  ReplayPlayer(const Replay& replay, Host& host);

  void PollBegins(uint64_t poll) override;
  void WaitBegins() override;
  float ClockRead(float live) override;
  bool TakesHostKeys() const override { return false; }
  std::vector<std::string> KeysFor(uint64_t poll, size_t room) override;
  uint64_t QuietPollsAfter(uint64_t poll, uint64_t most) override;
  void PollsPass(uint64_t first, uint64_t count) override;

  // The host time the next recorded key was typed at; none when no key is left.
  std::optional<double> NextKeyTime() const;
  // Whether the run followed the recording to its end: it ended by itself (`status`)
  // as the recording did, at the same poll and step with every reading and key used, or
  // it was stopped at the step where the recording was (`stopped_at_end`), and its last
  // score is the recorded one.
  bool ReachedRecordedEnd(std::optional<int> status, bool stopped_at_end, float score) const;

 private:
  void Step();
  // The first event of `kind` from `from` on; the end of the events when there is none.
  size_t NextOf(ReplayEvent::Kind kind, size_t from) const;
  // Whether every key from the next one on came in for a poll after `poll` (`or_at`:
  // at or after it).
  bool KeysLeftAfter(uint64_t poll, bool or_at) const;

  const std::vector<ReplayEvent>& events_;
  size_t next_clock_;  // the next clock event's index, or events_.size()
  size_t next_key_;    // the same for keys
  ReplayEnd end_;
  Host& host_;
  uint64_t polls_ = 0;
  uint64_t steps_ = 0;
  bool diverged_ = false;
};

}  // namespace qm
