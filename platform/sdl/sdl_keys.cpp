// Key presses as the PC's keyboard gave them. Printable characters come from SDL's text
// input instead, so that every layout types what its keys show.
#include "platform/sdl/sdl_keys.h"

#include "platform/keyboard.h"

namespace qm {
namespace {

// Turns an SDL key press into the text the game reads, keeping no state between calls.
// KeyTextForPress tries the control keys first, then the keypad while Num Lock is off, then the
// cursor and function keys, and the first match wins. A press that matches none of them gives
// nothing.
std::optional<uint8_t> ScanCodeOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return key::kUp;
    case SDLK_DOWN: return key::kDown;
    case SDLK_LEFT: return key::kLeft;
    case SDLK_RIGHT: return key::kRight;
    case SDLK_HOME: return key::kHome;
    case SDLK_END: return key::kEnd;
    case SDLK_PAGEUP: return key::kPageUp;
    case SDLK_PAGEDOWN: return key::kPageDown;
    case SDLK_INSERT: return key::kInsert;
    case SDLK_DELETE: return key::kDelete;
    case SDLK_F11: return key::kF11;
    case SDLK_F12: return key::kF12;
    default: break;
  }
  // F1 to F10 run in sequence in both numberings, so the distance from F1 carries over: F3 gives
  // kF1 + 2. F11 and F12 stand outside that run and need their own cases above.
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return static_cast<uint8_t>(key::kF1 + (key - SDLK_F1));
  }
  return std::nullopt;
}

// With Num Lock off the keypad is the PC's second set of cursor keys.
std::optional<uint8_t> KeypadScanCode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_8: return key::kUp;
    case SDL_SCANCODE_KP_2: return key::kDown;
    case SDL_SCANCODE_KP_4: return key::kLeft;
    case SDL_SCANCODE_KP_6: return key::kRight;
    case SDL_SCANCODE_KP_7: return key::kHome;
    case SDL_SCANCODE_KP_1: return key::kEnd;
    case SDL_SCANCODE_KP_9: return key::kPageUp;
    case SDL_SCANCODE_KP_3: return key::kPageDown;
    case SDL_SCANCODE_KP_0: return key::kInsert;
    case SDL_SCANCODE_KP_PERIOD: return key::kDelete;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> KeyTextForPress(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return std::string(1, key::kEnter);
    case SDLK_BACKSPACE: return std::string(1, key::kBackspace);
    case SDLK_TAB: return std::string(1, key::kTab);
    case SDLK_ESCAPE: return std::string(1, key::kEscape);
    default: break;
  }
  // Keypad 4 gives Left here. With Num Lock on it falls through, and as ScanCodeOf has no keypad
  // keys the result is nothing, which leaves the digit to text input.
  if ((key.mod & KMOD_NUM) == 0) {
    if (std::optional<uint8_t> scan = KeypadScanCode(key.scancode)) {
      return key::Extended(*scan);
    }
  }
  if (std::optional<uint8_t> scan = ScanCodeOf(key.sym)) return key::Extended(*scan);
  return std::nullopt;
}

// Looks at the key itself, not at what is held with it, so a letter pressed with Shift still gives
// false.
bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace qm
