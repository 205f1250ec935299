// An X window manager that follows the desktop's rules names itself on the root window;
// other displays are taken to have one.
#include "platform/sdl/window_manager.h"

#if defined(QM_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#endif

namespace qm {

bool HasWindowManager(SDL_Window* window) {
#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return found;
  }
#endif
  (void)window;
  return true;
}

}  // namespace qm
