// Which presses the window keeps for itself, and that the game's own keys (Enter, the
// letters, Escape) with or without a modifier still go to the game.
#include "platform/sdl/window_keys.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Feeds hand-built key presses to WindowKeyFor and compares each answer with a table, so no window
// or event queue is needed. Press fills in the key code and the modifier bits, the two fields
// WindowKeyFor reads, and leaves the rest zero.
SDL_Keysym Press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = mod;
  return key;
}

TEST(WindowKeysTest, TheWindowKeepsItsOwnKeysAndNoOthers) {
  struct Case {
    const char* what;
    SDL_Keysym press;
    WindowKey expected;
  };
  // Left and right modifiers both appear because KMOD_CTRL and KMOD_ALT are masks of the two
  // sides. The modifiers are tested by bit, not for equality, so Ctrl+Shift+M still mutes.
  // Ctrl+Enter passes through the Ctrl block without a match, then fails the Alt test and ends at
  // kNone.
  const Case cases[] = {
      {"Ctrl+Plus", Press(SDLK_PLUS, KMOD_LCTRL), WindowKey::kLouder},
      {"Ctrl+= (Plus without Shift)", Press(SDLK_EQUALS, KMOD_RCTRL), WindowKey::kLouder},
      {"Ctrl+keypad Plus", Press(SDLK_KP_PLUS, KMOD_LCTRL), WindowKey::kLouder},
      {"Ctrl+Minus", Press(SDLK_MINUS, KMOD_LCTRL), WindowKey::kSofter},
      {"Ctrl+keypad Minus", Press(SDLK_KP_MINUS, KMOD_RCTRL), WindowKey::kSofter},
      {"Ctrl+M", Press(SDLK_m, KMOD_LCTRL), WindowKey::kMute},
      {"Ctrl+Shift+M", Press(SDLK_m, KMOD_LCTRL | KMOD_LSHIFT), WindowKey::kMute},
      {"Ctrl+L", Press(SDLK_l, KMOD_RCTRL), WindowKey::kRunLink},
      {"l alone is the game's", Press(SDLK_l), WindowKey::kNone},
      {"Alt+Enter", Press(SDLK_RETURN, KMOD_LALT), WindowKey::kFullScreen},
      {"AltGr+keypad Enter", Press(SDLK_KP_ENTER, KMOD_RALT), WindowKey::kFullScreen},
      {"F11", Press(SDLK_F11), WindowKey::kFullScreen},
      {"F12", Press(SDLK_F12), WindowKey::kScreenshot},
      {"Shift+F12", Press(SDLK_F12, KMOD_LSHIFT), WindowKey::kScreenshot},
      {"Pause", Press(SDLK_PAUSE), WindowKey::kPause},
      {"Plus alone types a plus", Press(SDLK_PLUS), WindowKey::kNone},
      {"m alone is the game's", Press(SDLK_m), WindowKey::kNone},
      {"Enter alone is the game's", Press(SDLK_RETURN), WindowKey::kNone},
      {"Ctrl+Enter is the game's", Press(SDLK_RETURN, KMOD_LCTRL), WindowKey::kNone},
      {"Ctrl+a is the game's", Press(SDLK_a, KMOD_LCTRL), WindowKey::kNone},
      {"Alt+m is the game's", Press(SDLK_m, KMOD_LALT), WindowKey::kNone},
      {"Escape is the game's", Press(SDLK_ESCAPE), WindowKey::kNone},
      {"F10 is the game's", Press(SDLK_F10), WindowKey::kNone},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so one run reports every wrong row, each by its label.
    EXPECT_EQ(WindowKeyFor(c.press), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace qm
