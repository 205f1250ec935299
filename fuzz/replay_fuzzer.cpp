// Feeds any bytes to the replay reader: whatever they hold, it gives a replay or one line
// saying why not, and a replay it gives is written out and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<qm::Replay> replay = qm::ParseReplay(text, &error);
  if (!replay) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const std::string written = qm::FormatReplay(*replay);
  const std::optional<qm::Replay> again = qm::ParseReplay(written, &error);
  if (!again || qm::FormatReplay(*again) != written) std::abort();
  return 0;
}
