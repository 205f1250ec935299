// The controller's events as SDL's game controller layer names them, so that every pad
// with a mapping plays alike. Held directions repeat on the host's clock.
#include "platform/sdl/gamepad.h"

#include <algorithm>
#include <limits>

#include "platform/keyboard.h"

namespace qm {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace

Gamepads::~Gamepads() {
  for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
}

void Gamepads::Update(Pad& pad, double now, Result& result) {
  Direction held = kNone;
  // The d-pad is pressed on purpose; the stick may merely rest a little off its middle.
  if (pad.dpad_left != pad.dpad_right) {
    held = pad.dpad_left ? kLeft : kRight;
  } else if (!pad.dpad_left) {
    held = pad.stick;
  }
  if (held == pad.held) return;
  pad.held = held;
  if (held != kNone) {
    result.keys.push_back(held == kLeft ? "a" : "d");
    pad.next_repeat = now + kRepeatDelay;
  }
}

Gamepads::Result Gamepads::Handle(const SDL_Event& event, double now) {
  Result result;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // The event names the device by its index; the pad is known by its instance from
      // then on. A pad already open (found at start and announced again) stays as it is.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (controller == nullptr) break;
      const SDL_JoystickID id =
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (open_.contains(id)) {
        SDL_GameControllerClose(controller);
      } else {
        open_[id].controller = controller;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = open_.find(event.cdevice.which);
      if (it != open_.end()) {
        SDL_GameControllerClose(it->second.controller);
        open_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto it = open_.find(event.cbutton.which);
      if (it == open_.end()) break;
      Pad& pad = it->second;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          pad.dpad_left = down;
          Update(pad, now, result);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          pad.dpad_right = down;
          Update(pad, now, result);
          break;
        case SDL_CONTROLLER_BUTTON_A:
          if (down) result.keys.push_back(std::string(1, key::kEnter));
          break;
        case SDL_CONTROLLER_BUTTON_B:
          if (down) result.keys.push_back(std::string(1, key::kBackspace));
          break;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_GUIDE:
          result.pause = down;
          break;
        default:
          break;
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto it = open_.find(event.caxis.which);
      if (it == open_.end() || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) break;
      Pad& pad = it->second;
      const int value = event.caxis.value;
      if (value <= -kLeanOn) {
        pad.stick = kLeft;
      } else if (value >= kLeanOn) {
        pad.stick = kRight;
      } else if (value > -kLeanOff && value < kLeanOff) {
        pad.stick = kNone;
      }
      Update(pad, now, result);
      break;
    }
    default:
      break;
  }
  return result;
}

std::vector<std::string> Gamepads::Repeats(double now) {
  std::vector<std::string> keys;
  for (auto& [id, pad] : open_) {
    if (pad.held == kNone) continue;
    // A host that looked late gets one key, not all it missed in a burst.
    if (pad.next_repeat > now) continue;
    keys.push_back(pad.held == kLeft ? "a" : "d");
    pad.next_repeat += kRepeatInterval;
    if (pad.next_repeat <= now) pad.next_repeat = now + kRepeatInterval;
  }
  return keys;
}

double Gamepads::NextRepeat() const {
  double next = kNever;
  for (const auto& [id, pad] : open_) {
    if (pad.held != kNone) next = std::min(next, pad.next_repeat);
  }
  return next;
}

}  // namespace qm
