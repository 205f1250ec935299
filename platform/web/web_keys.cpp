// Browser key names to key texts. A printable key's name is the character it types in
// the player's layout, so it goes through code page 437 as the window's typed text does.
#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/keyboard.h"
#include "platform/kit/code_page_437.h"

namespace qm {
namespace {

struct NamedScan {
  std::string_view name;
  uint8_t scan;
};

// F11 and F12 stay the browser's (full screen, its tools), as they are the window's own
// keys on the desktop.
constexpr std::array kExtended{
    NamedScan{"ArrowUp", key::kUp},       NamedScan{"ArrowDown", key::kDown},
    NamedScan{"ArrowLeft", key::kLeft},   NamedScan{"ArrowRight", key::kRight},
    NamedScan{"Home", key::kHome},        NamedScan{"End", key::kEnd},
    NamedScan{"PageUp", key::kPageUp},    NamedScan{"PageDown", key::kPageDown},
    NamedScan{"Insert", key::kInsert},    NamedScan{"Delete", key::kDelete},
    NamedScan{"F1", key::kF1},            NamedScan{"F2", key::kF1 + 1},
    NamedScan{"F3", key::kF1 + 2},        NamedScan{"F4", key::kF1 + 3},
    NamedScan{"F5", key::kF1 + 4},        NamedScan{"F6", key::kF1 + 5},
    NamedScan{"F7", key::kF1 + 6},        NamedScan{"F8", key::kF1 + 7},
    NamedScan{"F9", key::kF1 + 8},        NamedScan{"F10", key::kF10},
};

constexpr std::array<std::pair<std::string_view, char>, 4> kControl{{
    {"Enter", key::kEnter},
    {"Backspace", key::kBackspace},
    {"Tab", key::kTab},
    {"Escape", key::kEscape},
}};

}  // namespace

std::optional<std::string> KeyTextForBrowserKey(std::string_view key, bool shortcut) {
  if (shortcut) return std::nullopt;
  for (const auto& [name, code] : kControl) {
    if (key == name) return std::string(1, code);
  }
  for (const NamedScan& named : kExtended) {
    if (key == named.name) return key::Extended(named.scan);
  }
  // Named keys (Shift, Pause, AudioVolumeUp...) are words; a typed character is one
  // UTF-8 sequence, which code page 437 turns into one byte or none.
  std::string typed = KeysFromText(key);
  if (typed.size() != 1) return std::nullopt;
  return typed;
}

}  // namespace qm
