// While SDL looks for a display, a sound device or a controller layer, the libraries it
// tries print their own failures (no sound card, no Wayland socket). The one line the
// player needs comes from SDL_GetError; the rest goes to /dev/null for that while.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qm {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace qm
