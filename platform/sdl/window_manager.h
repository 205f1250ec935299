// Whether a window manager looks after the window. Without one (a bare X server, a kiosk)
// nobody carries out a request for full screen, so the window makes itself as large as
// the display instead.
#pragma once

#include <SDL.h>

namespace qm {

// True also when it cannot be told: then full screen is left to SDL.
bool HasWindowManager(SDL_Window* window);

}  // namespace qm
