// Feeds any bytes to the title picture as its file, on a headless PC: whatever the file
// holds, the picture must end (shown, refused, or the error report) without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace {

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
  // One directory for the whole run, removed when libFuzzer ends the process; the picture
  // file in it is rewritten for every input.
  static const qm::TempDir directory("qm-picture-fuzz");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!qm::WriteWholeFile(directory.File("Bricks.efx"), bytes)) return 0;
  ShowPicture(directory.Path());
  return 0;
}
