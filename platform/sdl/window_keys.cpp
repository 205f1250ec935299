// Ctrl with Plus, Minus or M for the loudness, Ctrl+L for the link, Alt+Enter or F11 for full screen, F12
// for a screenshot, Pause for the pause.
#include "platform/sdl/window_keys.h"

namespace qm {

WindowKey WindowKeyFor(const SDL_Keysym& key) {
  const SDL_Keycode sym = key.sym;
  if ((key.mod & KMOD_CTRL) != 0) {
    if (sym == SDLK_PLUS || sym == SDLK_EQUALS || sym == SDLK_KP_PLUS) return WindowKey::kLouder;
    if (sym == SDLK_MINUS || sym == SDLK_KP_MINUS) return WindowKey::kSofter;
    if (sym == SDLK_m) return WindowKey::kMute;
    if (sym == SDLK_l) return WindowKey::kRunLink;
  }
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
    return WindowKey::kFullScreen;
  }
  if (sym == SDLK_F11) return WindowKey::kFullScreen;
  if (sym == SDLK_F12) return WindowKey::kScreenshot;
  if (sym == SDLK_PAUSE) return WindowKey::kPause;
  return WindowKey::kNone;
}

}  // namespace qm
