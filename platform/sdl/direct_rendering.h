// Whether the window's display draws with the graphics card. An X server without DRI
// (Xvfb, VNC, a display over the network) only offers OpenGL drawn by the CPU, which
// costs far more time and memory than copying the picture into the window ourselves.
#pragma once

#include <SDL.h>

namespace qm {

// True also when it cannot be told: then SDL's renderer decides.
bool HasDirectRendering(SDL_Window* window);

}  // namespace qm
