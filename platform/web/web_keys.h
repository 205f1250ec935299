// The keys of a browser's keydown events as the PC's keyboard gave them, the same key
// texts the window game types. Needs no browser, so its tests run with the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The key text for a keydown whose KeyboardEvent.key is `key`. `shortcut` says Ctrl or
// Meta was held (without AltGr), which makes the press the browser's, not the game's.
// Nothing for keys the PC had not, for the browser's own keys and for the Pause key,
// which the page keeps for itself.
std::optional<std::string> KeyTextForBrowserKey(std::string_view key, bool shortcut);

}  // namespace qm
