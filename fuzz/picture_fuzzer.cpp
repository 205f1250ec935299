// Feeds any bytes to the title picture as its file, on a headless PC: whatever the file
// holds, the picture must end (shown, refused, or the error report) without harm.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace {

// One scratch directory for the whole run, removed when libFuzzer ends the process; the
// picture file in it is rewritten for every input.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qm-picture-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void ShowPicture(const std::string& directory) {
  // The error report waits for a key: one is typed beforehand, and a short virtual
  // deadline stops any other wait.
  qm::HeadlessOptions options;
  options.directory = directory;
  options.until = 1;
  qm::HeadlessHost host(options);
  qm::Platform pc(host);
  pc.keyboard.Type("x");
  try {
    try {
      qm::LoadTitlePicture(pc, "Bricks.efx");
    } catch (const qm::PlatformError& error) {
      qm::ShowErrorReport(pc, error);
    }
  } catch (const qm::ProgramEnd&) {
    // Refused, or the report was shown: both are how a bad picture ends.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory directory;
  {
    std::ofstream file(directory.Path() + "/Bricks.efx", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) return 0;
  }
  ShowPicture(directory.Path());
  return 0;
}
