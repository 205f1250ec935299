// The present log, for measuring the window's pacing: with QM_PRESENT_LOG=FILE the
// measured game (paced_window_game) and the floor write one line per picture sent to the
// screen and one per key the program took, with the time of the picture that showed it,
// or none when the frame that took it changed nothing (a move blocked by a brick), and
// each picture's time on the system's clock too. bench/frame_pacing.sh reads it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/sdl/present_watcher.h"

namespace qm {

class PresentLog : public PresentWatcher {
 public:
  // Nothing when QM_PRESENT_LOG is not set (or the file cannot be made, said on stderr).
  static std::unique_ptr<PresentLog> FromEnvironment();
  ~PresentLog() override;
  PresentLog(const PresentLog&) = delete;
  PresentLog& operator=(const PresentLog&) = delete;

  void KeyTyped(double t) override;
  void Presented(double t, size_t keys_waiting) override;
  void Unchanged(size_t keys_waiting) override;

 private:
  explicit PresentLog(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  std::deque<double> typed_;  // keys typed and not yet seen taken, oldest first
};

}  // namespace qm
