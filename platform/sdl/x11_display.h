// What the X server tells of the display the window stands on: whether OpenGL would be
// drawn by the CPU, and whether a window manager looks after the window. Other displays
// are taken to have a graphics card and a window manager.
#pragma once

#include <SDL.h>

namespace qm {

// Asked for its direct rendering extensions, an X server tells whether a graphics card
// draws for it.
bool HasDirectRendering(SDL_Window* window);
// An X window manager that follows the desktop's rules names itself on the root window.
bool HasWindowManager(SDL_Window* window);

// What the window's calls throw once the X server has gone (it was killed, or the session
// ended): Xlib would otherwise end the program at once with nothing kept.
struct DisplayLost {};
// From now on a lost connection to the X server throws DisplayLost from the SDL call that
// found it. After that no SDL call that talks to the display may be made.
void ThrowWhenTheDisplayGoes();

}  // namespace qm
