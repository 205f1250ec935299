// The CPU time of the calling thread: what the benchmarks measure on a shared machine,
// where the wall clock also counts the time other work took the core away.
#pragma once

#include <time.h>

namespace qm {

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace qm
