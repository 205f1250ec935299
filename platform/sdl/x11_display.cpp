// The two questions the window asks the X server, through the display SDL opened.
#include "platform/sdl/x11_display.h"

#if defined(QM_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#endif

namespace qm {

#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X display of the window; none when the window is not on X.
Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct the caller was built with, so it
  // must be set before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return info.info.x11.display;
  }
  return nullptr;
}

// Xlib ends the program when its handler returns; thrown, the error unwinds to the game's
// entry, which keeps what it can without the display and ends.
[[noreturn]] int ThrowDisplayLost(Display*) { throw DisplayLost{}; }

}  // namespace
#endif

void ThrowWhenTheDisplayGoes() {
#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  XSetIOErrorHandler(&ThrowDisplayLost);
#endif
}

bool HasDirectRendering(SDL_Window* window) {
#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (Display* display = X11DisplayOf(window)) {
    int opcode = 0, first_event = 0, first_error = 0;
    // DRI2 is asked for when DRI3 is missing; either one is enough.
    return XQueryExtension(display, "DRI3", &opcode, &first_event, &first_error) ||
           XQueryExtension(display, "DRI2", &opcode, &first_event, &first_error);
  }
#endif
  (void)window;
  return true;
}

bool HasWindowManager(SDL_Window* window) {
#if defined(QM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (Display* display = X11DisplayOf(window)) {
    // True means look up without creating: None says that no program on this server has ever used
    // the name, so no window manager has set it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with no type and no items, so type and count must
    // be checked too.
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && count == 1;
    // Xlib allocated the data, and it is released whether or not it was of the right kind.
    if (data != nullptr) XFree(data);
    return found;
  }
#endif
  (void)window;
  return true;
}

}  // namespace qm
