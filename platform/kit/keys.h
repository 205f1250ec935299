// Names of keys, as the headless runner's scripts and traces write them:
// one printable character, or Enter Backspace Tab Escape Space Left Right Up Down Home
// End PageUp PageDown Insert Delete F1-F12, or Pause.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The PC's Pause key gave the program no key text: it stopped the program until the next
// key, which went no further. Its text here is the empty one, which no other key has.
inline constexpr std::string_view kPauseKeyText = "";

// The key text for a name; nothing for an unknown name.
std::optional<std::string> KeyFromName(std::string_view name);
// The name of a key text (the inverse of KeyFromName); other codes as "#N" or "0:N".
std::string KeyName(std::string_view key_text);

}  // namespace qm
