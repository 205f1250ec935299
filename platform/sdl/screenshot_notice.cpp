// The notice stands on three lines: the file's name is too long to share one with the
// words before it, and a player started from the desktop needs the folder to find it.
#include "platform/sdl/screenshot_notice.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/sdl/screenshot.h"

namespace qm {
namespace {

constexpr std::string_view kShotMark = "shot";
constexpr std::string_view kShotNameMark = "shot name";
constexpr std::string_view kShotFolderMark = "shot folder";
constexpr std::string_view kIn = "in ";

// Makes the path whole and folds away "." and ".." by text alone, so "/a/./shots" becomes
// "/a/shots". When the system can't resolve it, the path comes back as it was given.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string ShownFolder(std::string_view folder, std::string_view home) {
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  std::string shown(folder);
  // An empty home has to be ruled out, since it would match every absolute folder. The letter
  // after the match must be a slash or the end, and the size is compared first so that the index
  // stays within `folder`.
  if (!home.empty() && home != "/" && folder.substr(0, home.size()) == home &&
      (folder.size() == home.size() || folder[home.size()] == '/')) {
    shown = "~" + std::string(folder.substr(home.size()));
  }
  // TakeScreenshot puts "in " before the folder, so its three letters come off the line's room.
  // With a room of 35, a folder of 40 letters becomes "..." and its last 32.
  constexpr size_t kRoom = Overlay::kMaxLetters - kIn.size();
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  return shown;
}

void TakeScreenshot(const Screen& screen, bool blink_on, const std::string& folder,
                    Overlay& marks, double until) {
  std::string error;
  // Made absolute before saving, because ShownFolder can match the home folder only against a full
  // path.
  const std::string where = Absolute(folder);
  if (std::optional<ScreenshotFiles> files =
          SaveScreenshot(screen, blink_on, where, std::time(nullptr), &error)) {
    std::fprintf(stderr, "quillenmarsh: screenshot saved as %s and %s\n",
                 Absolute(files->picture).c_str(), Absolute(files->exact).c_str());
    const char* home = std::getenv("HOME");
    marks.Put(kShotMark, "Screenshot saved:", until);
    marks.Put(kShotNameMark, std::filesystem::path(files->picture).filename().string(), until);
    marks.Put(kShotFolderMark,
              std::string(kIn) + ShownFolder(where, home != nullptr ? home : ""), until);
  } else {
    std::fprintf(stderr, "quillenmarsh: screenshot not saved: %s\n", error.c_str());
    marks.Put(kShotMark, "Screenshot not saved", until);
    // The name and folder of an earlier shot may still be up, and would read as if they belonged
    // to this failure.
    marks.TakeDown(kShotNameMark);
    marks.TakeDown(kShotFolderMark);
  }
}

}  // namespace qm
