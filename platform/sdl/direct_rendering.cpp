// Asks the X server for its direct rendering extensions; other displays are taken to
// have a graphics card behind them.
#include "platform/sdl/direct_rendering.h"

#if defined(QM_HAVE_X11)
#include <SDL_syswm.h>
#endif

namespace qm {

bool HasDirectRendering(SDL_Window* window) {
#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    int opcode = 0, first_event = 0, first_error = 0;
    Display* display = info.info.x11.display;
    return XQueryExtension(display, "DRI3", &opcode, &first_event, &first_error) ||
           XQueryExtension(display, "DRI2", &opcode, &first_event, &first_error);
  }
#endif
  (void)window;
  return true;
}

}  // namespace qm
