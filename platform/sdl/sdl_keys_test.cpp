// The key texts a press gives, as the PC's keyboard gave them: control keys as their
// code, extended keys as 0 and the scan code, the keypad as cursor keys without Num Lock,
// and nothing for keys that type text.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace qm {
namespace {

SDL_Keysym Press(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                 Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = scancode;
  key.mod = mod;
  return key;
}

TEST(SdlKeysTest, PressesGiveThePcKeyTexts) {
  struct Case {
    const char* what;
    SDL_Keysym press;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Enter", Press(SDLK_RETURN), std::string(1, key::kEnter)},
      {"keypad Enter", Press(SDLK_KP_ENTER), std::string(1, key::kEnter)},
      {"Backspace", Press(SDLK_BACKSPACE), std::string(1, key::kBackspace)},
      {"Escape", Press(SDLK_ESCAPE), std::string(1, key::kEscape)},
      {"Left", Press(SDLK_LEFT), key::Extended(key::kLeft)},
      {"F1", Press(SDLK_F1), key::Extended(key::kF1)},
      {"F10", Press(SDLK_F10), key::Extended(key::kF10)},
      {"keypad 4 without Num Lock", Press(SDLK_KP_4, SDL_SCANCODE_KP_4),
       key::Extended(key::kLeft)},
      {"keypad 4 with Num Lock types text", Press(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM),
       std::nullopt},
      {"a letter types text", Press(SDLK_a, SDL_SCANCODE_A), std::nullopt},
      {"Shift alone", Press(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyTextForPress(c.press), c.expected) << c.what;
  }
}

TEST(SdlKeysTest, OnlyKeysHeldWithAnotherAreModifiers) {
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RALT, SDLK_LGUI,
                          SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR}) {
    EXPECT_TRUE(IsModifierKey(key)) << SDL_GetKeyName(key);
  }
  // These end a pause.
  for (SDL_Keycode key : {SDLK_a, SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_PAUSE,
                          SDLK_LEFT, SDLK_F1}) {
    EXPECT_FALSE(IsModifierKey(key)) << SDL_GetKeyName(key);
  }
}

}  // namespace
}  // namespace qm
