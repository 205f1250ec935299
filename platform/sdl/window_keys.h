// The window's own keys, which never reach the game: full screen, the screenshot, the
// loudness, the link to the run and the pause. They work while the game is paused, but for Pause itself,
// which there is the key that goes on like any other.
#pragma once

#include <SDL.h>

namespace qm {

enum class WindowKey {
  kNone,  // a key for the game
  kFullScreen,
  kScreenshot,
  kLouder,
  kSofter,
  kMute,
  kRunLink,  // the link to the run so far, on stdout and the clipboard
  kPause,
};

WindowKey WindowKeyFor(const SDL_Keysym& key);

// The loudness keys type a character as well ("+" with Ctrl): it is not the game's.
inline bool TypesTextToo(WindowKey key) {
  return key == WindowKey::kLouder || key == WindowKey::kSofter || key == WindowKey::kMute ||
         key == WindowKey::kRunLink;
}

}  // namespace qm
