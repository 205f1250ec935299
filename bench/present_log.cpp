// Lines "present T WALL", "key TYPED SHOWN WALL" and "key TYPED -", seconds with
// microseconds, written as they come so that a benchmark can read a game that is killed.
// WALL is the picture's time on the system's clock, which the benchmark's key sender
// reads too: from the moment a key was sent to the picture that shows it.
#include "bench/present_log.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qm {
namespace {

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

std::unique_ptr<PresentLog> PresentLog::FromEnvironment() {
  const char* path = std::getenv("QM_PRESENT_LOG");
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "we");
  if (file == nullptr) {
    std::fprintf(stderr, "quillenmarsh: no present log %s: %s\n", path, std::strerror(errno));
    return nullptr;
  }
  return std::unique_ptr<PresentLog>(new PresentLog(file));
}

PresentLog::~PresentLog() { std::fclose(file_); }

void PresentLog::KeyTyped(double t) { typed_.push_back(t); }

void PresentLog::Presented(double t, size_t keys_waiting) {
  const double wall = WallSeconds();
  std::fprintf(file_, "present %.6f %.6f\n", t, wall);
  while (typed_.size() > keys_waiting) {
    std::fprintf(file_, "key %.6f %.6f %.6f\n", typed_.front(), t, wall);
    typed_.pop_front();
  }
  std::fflush(file_);
}

void PresentLog::Unchanged(size_t keys_waiting) {
  if (typed_.size() <= keys_waiting) return;
  while (typed_.size() > keys_waiting) {
    std::fprintf(file_, "key %.6f -\n", typed_.front());
    typed_.pop_front();
  }
  std::fflush(file_);
}

}  // namespace qm
