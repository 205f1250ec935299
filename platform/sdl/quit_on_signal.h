// SIGINT, SIGTERM and SIGHUP end the game at once with status 0, keeping what a closed
// window keeps, even while it sleeps in a wait with no deadline: a watcher turns them
// into SDL's quit event, which wakes any wait.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace qm {

class QuitOnSignal {
 public:
  // Blocks the three signals in the calling thread and in every thread started after it;
  // call it before SDL starts its own threads.
  static void BlockSignals();
  // Starts the watcher once SDL's events are up. Nothing, with the reason in `error`,
  // when the system refuses.
  static std::unique_ptr<QuitOnSignal> Start(std::string* error);
  ~QuitOnSignal();
  QuitOnSignal(const QuitOnSignal&) = delete;
  QuitOnSignal& operator=(const QuitOnSignal&) = delete;

 private:
  QuitOnSignal(int signals, int stop);
  void Watch();

  int signals_;  // a signalfd for SIGINT, SIGTERM and SIGHUP
  int stop_;     // an eventfd that ends the watch
  std::thread watcher_;
};

}  // namespace qm
