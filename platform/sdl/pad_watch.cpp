// The input devices as sysfs lists them and the device manager's records of them: a few
// small files read every few seconds until a pad could be there, then never again.
#include "platform/sdl/pad_watch.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/kit/whole_file.h"

namespace qm {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A device's number ("13:64") and its record are a few hundred bytes; anything longer is
// not what the system writes there.
constexpr size_t kMostRecord = 64 * 1024;

std::optional<std::string> ReadSmallFile(const std::string& path) {
  WholeFileLimits limits;
  limits.most = kMostRecord;
  return ReadBoundedFile(path, limits).bytes;
}

// The record calls the device a joystick, as the device manager's input_id marks them.
bool RecordSaysJoystick(std::string_view record) {
  constexpr std::string_view kJoystick = "E:ID_INPUT_JOYSTICK=1";
  for (size_t at = 0; at < record.size();) {
    const size_t end = std::min(record.find('\n', at), record.size());
    if (record.substr(at, end - at) == kJoystick) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool PadCouldBePresent(const std::string& input_devices, const std::string& device_records) {
  std::error_code error;
  const bool has_records = std::filesystem::is_directory(device_records, error);
  std::filesystem::directory_iterator entries(input_devices, error);
  if (error) return false;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("js")) return true;
    if (!name.starts_with("event")) continue;
    if (!has_records) return true;
    std::optional<std::string> number = ReadSmallFile((entry.path() / "dev").string());
    if (!number) return true;
    while (!number->empty() && (number->back() == '\n' || number->back() == ' ')) {
      number->pop_back();
    }
    const std::optional<std::string> record =
        ReadSmallFile((std::filesystem::path(device_records) / ("c" + *number)).string());
    if (!record || RecordSaysJoystick(*record)) return true;
  }
  return false;
}

bool PadWatch::PadArrived(double now) {
  if (now < next_look_) return false;
  if (PadCouldBePresent(input_devices_, device_records_)) {
    next_look_ = kNever;
    return true;
  }
  next_look_ = now + kLookInterval;
  return false;
}

}  // namespace qm
