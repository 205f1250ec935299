// Feeds any text to the run link's decoder as the part after "#run=": whatever it holds, it
// gives at most a MiB of bytes or one line saying why not; bytes it gives come back the same
// through the encoder, and a replay among them gets the replay reader's own checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/replay_file.h"
#include "platform/kit/run_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::string> bytes = qm::DecodeRunCode(code, &error);
  if (!bytes) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (bytes->size() > qm::kMaxRunLinkReplayBytes) std::abort();
  const std::optional<std::string> again = qm::EncodeRunCode(*bytes, &error);
  if (!again || qm::DecodeRunCode(*again, &error) != bytes) std::abort();
  const std::optional<qm::Replay> replay = qm::ParseReplay(*bytes, &error);
  if (!replay && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
  if (replay && qm::FormatReplay(*replay) != *bytes) std::abort();
  return 0;
}
