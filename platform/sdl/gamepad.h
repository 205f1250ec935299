// Any game controller SDL knows plays as the keyboard would: the d-pad and the left stick
// type "a" and "d", held as a key is held, A types Enter, B Backspace, and Start or Guide
// pause. Controllers come and go while the game runs.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class Gamepads {
 public:
  // A held direction repeats like a key held down with the PC's quickest typematic:
  // after a quarter of a second, thirty times a second.
  static constexpr double kRepeatDelay = 0.25;
  static constexpr double kRepeatInterval = 1.0 / 30;
  // How far the stick must lean, of 32767, to count as the d-pad; it comes back under
  // the smaller value before it lets go, so that a stick at the edge does not flicker.
  static constexpr int kLeanOn = 16000;
  static constexpr int kLeanOff = 12000;

  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // What an event from a controller gives.
  struct Result {
    std::vector<std::string> keys;  // key texts to type, in order
    bool pause = false;             // Start or Guide was pressed
  };
  // Opens and closes controllers as they are plugged in and out, and turns their
  // buttons and stick into keys. Other events give nothing.
  Result Handle(const SDL_Event& event, double now);
  // The keys that held directions repeat by `now`.
  std::vector<std::string> Repeats(double now);
  // When the next repeat is due; infinity when nothing is held.
  double NextRepeat() const;
  // How many controllers are open.
  size_t Open() const { return open_.size(); }

 private:
  enum Direction { kNone, kLeft, kRight };
  struct Pad {
    SDL_GameController* controller = nullptr;
    bool dpad_left = false;
    bool dpad_right = false;
    Direction stick = kNone;
    Direction held = kNone;  // what repeats, from the d-pad or the stick
    double next_repeat = 0;
  };
  // Works out what the pad's d-pad and stick hold together; a new direction types at once.
  void Update(Pad& pad, double now, Result& result);

  std::map<SDL_JoystickID, Pad> open_;
};

}  // namespace qm
