// The present log, for measuring the window's pacing: with QM_PRESENT_LOG=FILE the host
// writes one line per picture sent to the screen and one per key the game took, with
// the time of the picture that showed it, or none when the frame that took it changed
// nothing (a move blocked by a brick). bench/frame_pacing.sh reads it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>

namespace qm {

class PresentLog {
 public:
  // Nothing when QM_PRESENT_LOG is not set (or the file cannot be made, said on stderr).
  static std::unique_ptr<PresentLog> FromEnvironment();
  ~PresentLog();
  PresentLog(const PresentLog&) = delete;
  PresentLog& operator=(const PresentLog&) = delete;

  // A key went into the game's queue at `t` (seconds on the host's own clock).
  void KeyTyped(double t);
  // A picture went to the screen at `t`, `keys_waiting` keys still in the queue: the
  // keys taken since the last picture are in this one.
  void Presented(double t, size_t keys_waiting);
  // The program's work up to a wait changed no pixel: the keys it took showed nothing.
  void Unchanged(size_t keys_waiting);

 private:
  explicit PresentLog(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  std::deque<double> typed_;  // keys typed and not yet seen taken, oldest first
};

}  // namespace qm
