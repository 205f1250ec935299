// The keyboard of the emulated PC: a queue of typed keys that holds 15 like the BIOS
// buffer, polled without waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace qm {

class Host;
class InputTap;
class Screen;
class Speaker;

// Key texts: one character for an ordinary key, code 0 and the scan code for an
// extended key.
namespace key {
inline constexpr char kEnter = 13;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEscape = 27;
enum Scan : uint8_t {
  kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
  kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83, kF11 = 133, kF12 = 134,
};
inline std::string Extended(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
}  // namespace key

class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;

  Keyboard(Host& host, const Screen& screen, const Speaker& speaker);

  // The host types a key: false when the queue was full and the key is dropped, or when
  // a replay feeds the queue instead.
  bool Type(std::string key_text);
  size_t Queued() const { return queue_.size(); }

  // Never waits: the empty text when no key is queued. Lets the host bring in typed keys
  // first, telling it when the program has been polling with nothing changing.
  std::string PollKey();
  // How many of the next `most` polls are sure to find the queue empty and to do nothing
  // but let the host's time pass, for a loop that draws before every poll (the
  // calibration). PassQuietPolls then makes them at once, with the counts and the time of
  // as many PollKey calls, so that the loop can draw the whole stretch in one go.
  uint64_t QuietPolls(uint64_t most);
  void PassQuietPolls(uint64_t count);

  // A recorder or a player of replays; nothing for a plain run.
  void SetTap(InputTap* tap) { tap_ = tap; }

 private:
  Host& host_;
  const Screen& screen_;
  const Speaker& speaker_;
  std::deque<std::string> queue_;
  uint64_t last_generation_ = ~uint64_t{0};
  uint64_t last_tone_count_ = ~uint64_t{0};
  int quiet_polls_ = 0;
  InputTap* tap_ = nullptr;
  uint64_t polls_ = 0;
  bool in_poll_ = false;
};

}  // namespace qm
