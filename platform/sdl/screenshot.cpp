// Screenshots from the window: the same image the runner's --shot writes, so a shot
// shows palette indices a test can compare.
#include "platform/sdl/screenshot.h"

#include <ctime>
#include <filesystem>

#include "platform/kit/frame_image.h"
#include "platform/kit/png_writer.h"

namespace qm {
namespace {

std::string ScreenshotName(const std::tm& t) {
  char name[64];
  std::strftime(name, sizeof name, "quillenmarsh-%Y%m%d-%H%M%S.png", &t);
  return name;
}

}  // namespace

std::optional<std::string> SaveScreenshot(const Screen& screen, bool blink_on,
                                          const std::string& directory,
                                          std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = ScreenshotName(local);
  const std::string stem = name.substr(0, name.size() - 4);
  std::filesystem::path path = std::filesystem::path(directory) / name;
  std::error_code ignored;
  for (int n = 2; std::filesystem::exists(path, ignored); ++n) {
    path = std::filesystem::path(directory) / (stem + "-" + std::to_string(n) + ".png");
  }
  FrameImage image;
  RenderFrame(screen, image, blink_on);
  if (!WriteIndexedPng(path.string(), image, error)) return std::nullopt;
  return path.string();
}

}  // namespace qm
