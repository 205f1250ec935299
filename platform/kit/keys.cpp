// Key names for the headless runner's scripts and traces, and the key texts they stand
// for. A name and its text go both ways, so a trace can be fed back in as a script.
#include "platform/kit/keys.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace qm {
namespace {

using NamedKeys = std::vector<std::pair<std::string, std::string>>;

NamedKeys AllNamedKeys() {
  NamedKeys keys = {
      {"Enter", std::string(1, key::kEnter)},
      {"Backspace", std::string(1, key::kBackspace)},
      {"Tab", std::string(1, key::kTab)},
      {"Escape", std::string(1, key::kEscape)},
      {"Space", " "},
      {"Left", key::Extended(key::kLeft)},
      {"Right", key::Extended(key::kRight)},
      {"Up", key::Extended(key::kUp)},
      {"Down", key::Extended(key::kDown)},
      {"Home", key::Extended(key::kHome)},
      {"End", key::Extended(key::kEnd)},
      {"PageUp", key::Extended(key::kPageUp)},
      {"PageDown", key::Extended(key::kPageDown)},
      {"Insert", key::Extended(key::kInsert)},
      {"Delete", key::Extended(key::kDelete)},
      {"F11", key::Extended(key::kF11)},
      {"F12", key::Extended(key::kF12)},
      {"Pause", std::string(kPauseKeyText)},
  };
  // F1 to F10 have consecutive scan codes.
  for (int f = 1; f <= 10; ++f) {
    keys.emplace_back(std::string("F").append(std::to_string(f)),
                      key::Extended(static_cast<uint8_t>(key::kF1 + f - 1)));
  }
  return keys;
}

bool IsPrintableName(unsigned char c) { return c >= 33 && c <= 126; }

}  // namespace

std::optional<std::string> KeyFromName(std::string_view name) {
  if (name.size() == 1 && IsPrintableName(static_cast<unsigned char>(name[0]))) {
    return std::string(name);
  }
  for (const auto& [key_name, text] : AllNamedKeys()) {
    if (key_name == name) return text;
  }
  return std::nullopt;
}

std::string KeyName(std::string_view key_text) {
  if (key_text.size() == 1 && IsPrintableName(static_cast<unsigned char>(key_text[0]))) {
    return std::string(key_text);
  }
  for (const auto& [name, text] : AllNamedKeys()) {
    if (text == key_text) return name;
  }
  if (key_text.size() == 2 && key_text[0] == '\0') {
    return std::string("0:").append(std::to_string(static_cast<uint8_t>(key_text[1])));
  }
  std::string name;
  for (char c : key_text) name.append("#").append(std::to_string(static_cast<uint8_t>(c)));
  return name;
}

}  // namespace qm
