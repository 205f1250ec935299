// A browser's keys as the game's keyboard gets them: the same texts the window game types,
// and nothing for the browser's and the page's own keys or a text code page 437 lacks.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace qm {
namespace {

struct Case {
  const char* key;
  bool shortcut;
  // Empty when the key is left to the browser, which differs from an empty string.
  std::optional<std::string> text;
};

TEST(WebKeysTest, BrowserKeysGiveTheWindowGamesKeyTexts) {
  // Enter appears twice because a shortcut is refused before any name lookup. A word such as
  // "Shift" matches neither name table and fails as more than one character, while "\xc3\xa9" is
  // two UTF-8 bytes that become the single byte 0x82.
  const Case cases[] = {
      {"a", false, "a"},
      {"A", false, "A"},
      {"5", false, "5"},
      {" ", false, " "},
      {"Enter", false, std::string(1, key::kEnter)},
      {"Backspace", false, std::string(1, key::kBackspace)},
      {"Tab", false, std::string(1, key::kTab)},
      {"Escape", false, std::string(1, key::kEscape)},
      {"ArrowLeft", false, key::Extended(key::kLeft)},
      {"ArrowDown", false, key::Extended(key::kDown)},
      {"PageUp", false, key::Extended(key::kPageUp)},
      {"Delete", false, key::Extended(key::kDelete)},
      {"F1", false, key::Extended(key::kF1)},
      {"F10", false, key::Extended(key::kF10)},
      // Typed in the player's layout, in code page 437 as on the desktop.
      {"\xc3\xa9", false, "\x82"},
      {"\xc3\x9f", false, "\xe1"},
      // The browser's and the page's own keys.
      {"F11", false, std::nullopt},
      {"F12", false, std::nullopt},
      {"Pause", false, std::nullopt},
      {"Shift", false, std::nullopt},
      {"Dead", false, std::nullopt},
      {"Unidentified", false, std::nullopt},
      {"\xe2\x82\xac", false, std::nullopt},  // a euro sign: no place in code page 437
      {"r", true, std::nullopt},
      {"Enter", true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyTextForBrowserKey(c.key, c.shortcut), c.text)
        << "key \"" << c.key << "\" shortcut " << c.shortcut;
  }
}

}  // namespace
}  // namespace qm
