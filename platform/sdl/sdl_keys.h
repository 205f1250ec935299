// The keys that come from key presses rather than typed text: Enter, Backspace, Tab,
// Escape, and the extended keys with their PC scan codes.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace qm {

// The key text for a press; nothing for keys that type text or that the PC had not.
std::optional<std::string> KeyTextForPress(const SDL_Keysym& key);
// Shift, Ctrl, Alt, the logo keys and the locks: keys that are only held with another.
bool IsModifierKey(SDL_Keycode key);

}  // namespace qm
