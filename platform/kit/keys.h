// Names of keys, as the headless runner's scripts and traces write them:
// one printable character, or Enter Backspace Tab Escape Space Left Right Up Down Home
// End PageUp PageDown Insert Delete F1-F12.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The key text for a name; nothing for an unknown name.
std::optional<std::string> KeyFromName(std::string_view name);
// The name of a key text (the inverse of KeyFromName); other codes as "#N" or "0:N".
std::string KeyName(std::string_view key_text);

}  // namespace qm
