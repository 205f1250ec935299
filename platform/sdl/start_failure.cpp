// The box is shown by a child the game does not wait for: a script that starts the game
// with no one at the screen gets its status at once, and the box stays until the player
// closes it or the display goes.
#include "platform/sdl/start_failure.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>


namespace qm {

void SayCannotStart(const std::string& line) {
  std::fprintf(stderr, "quillenmarsh: %s\n", line.c_str());
  std::fflush(stderr);
  if (::isatty(STDERR_FILENO) != 0) return;
  if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) return;
  const pid_t child = ::fork();
  if (child != 0) return;  // the game, or no child to show it
  // The child holds nothing of the game's: no terminal, no pipe a script waits on.
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quillenmarsh cannot start",
                             ("quillenmarsh: " + line).c_str(), nullptr);
    SDL_Quit();
  }
  std::_Exit(0);
}

}  // namespace qm
