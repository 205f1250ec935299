// What this process holds in memory right now, for long runs that must not grow: the
// resident set and its peak from the kernel, and the bytes the heap has handed out.
#pragma once

#include <cstddef>

namespace qm {

struct ProcessMemory {
  size_t resident_kib = 0;       // VmRSS
  size_t peak_resident_kib = 0;  // VmHWM: the most the process has ever had resident
  size_t heap_in_use = 0;        // bytes allocated and not yet freed
};

ProcessMemory ReadProcessMemory();

}  // namespace qm
