// The notice stands on two lines: the name is too long to share one with the words
// before it.
#include "platform/sdl/screenshot_notice.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/sdl/screenshot.h"

namespace qm {
namespace {

constexpr std::string_view kShotMark = "shot";
constexpr std::string_view kShotNameMark = "shot name";

}  // namespace

void TakeScreenshot(const Screen& screen, bool blink_on, const std::string& folder,
                    Overlay& marks, double until) {
  std::string error;
  if (std::optional<ScreenshotFiles> files =
          SaveScreenshot(screen, blink_on, folder, std::time(nullptr), &error)) {
    std::fprintf(stderr, "quillenmarsh: screenshot saved as %s and %s\n",
                 files->picture.c_str(), files->exact.c_str());
    marks.Put(kShotMark, "Screenshot saved:", until);
    marks.Put(kShotNameMark, std::filesystem::path(files->picture).filename().string(), until);
  } else {
    std::fprintf(stderr, "quillenmarsh: screenshot not saved: %s\n", error.c_str());
    marks.Put(kShotMark, "Screenshot not saved", until);
    marks.TakeDown(kShotNameMark);
  }
}

}  // namespace qm
