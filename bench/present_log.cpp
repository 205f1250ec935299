// Lines "present T", "key TYPED SHOWN" and "key TYPED -", seconds with microseconds,
// written as they come so that a benchmark can read a game that is killed.
#include "bench/present_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qm {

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
  std::fprintf(file_, "present %.6f\n", t);
  while (typed_.size() > keys_waiting) {
    std::fprintf(file_, "key %.6f %.6f\n", typed_.front(), t);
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
