// Reads the resident figures from /proc/self/status and the heap's from glibc, which
// counts every block it hands out whether or not the pages behind it are resident.
#include "bench/process_memory.h"

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qm {
namespace {

// "VmRSS:     1234 kB" gives 1234; a field the kernel does not report gives 0.
size_t StatusField(const std::string& status, const std::string& name) {
  const size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) return 0;
  std::istringstream value(status.substr(at + name.size() + 2));
  size_t kib = 0;
  value >> kib;
  return kib;
}

}  // namespace

ProcessMemory ReadProcessMemory() {
  ProcessMemory memory;
  // Before the reading of the file below, whose buffers would count themselves.
  memory.heap_in_use = mallinfo2().uordblks;
  std::ifstream in("/proc/self/status");
  std::ostringstream all;
  all << '\n' << in.rdbuf();
  const std::string status = all.str();
  memory.resident_kib = StatusField(status, "VmRSS");
  memory.peak_resident_kib = StatusField(status, "VmHWM");
  return memory;
}

}  // namespace qm
