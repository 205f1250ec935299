// The watcher thread sleeps in poll() on a signalfd and an eventfd: no handler, no global,
// no wake-up until a signal comes or the host goes.
#include "platform/sdl/quit_on_signal.h"

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qm {
namespace {

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // The terminal the game was started from closing, or the session ending, is a quit.
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void QuitOnSignal::BlockSignals() {
  const sigset_t set = QuitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::unique_ptr<QuitOnSignal> QuitOnSignal::Start(std::string* error) {
  // A signal that came since BlockSignals is still pending and reads from the signalfd.
  const sigset_t set = QuitSignals();
  const int signals = signalfd(-1, &set, SFD_CLOEXEC);
  if (signals < 0) {
    *error = std::string("signalfd: ") + std::strerror(errno);
    return nullptr;
  }
  const int stop = eventfd(0, EFD_CLOEXEC);
  if (stop < 0) {
    *error = std::string("eventfd: ") + std::strerror(errno);
    close(signals);
    return nullptr;
  }
  return std::unique_ptr<QuitOnSignal>(new QuitOnSignal(signals, stop));
}

QuitOnSignal::QuitOnSignal(int signals, int stop)
    : signals_(signals), stop_(stop), watcher_([this] { Watch(); }) {}

// The signals stay blocked: one that comes while the program ends must not kill it and
// turn its status 0 into a signal's.
QuitOnSignal::~QuitOnSignal() {
  const uint64_t one = 1;
  while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  watcher_.join();
  close(stop_);
  close(signals_);
}

void QuitOnSignal::Watch() {
  pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents != 0) {
      signalfd_siginfo info;
      if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    }
  }
}

}  // namespace qm
