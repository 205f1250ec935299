// Screenshots from the window: the picture as a monitor showed it, for the player, and
// the same 320x200 image the runner's --shot writes, whose palette indices a test can
// compare.
#include "platform/sdl/screenshot.h"

#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/kit/frame_image.h"
#include "platform/kit/png_writer.h"
#include "platform/sdl/letterbox.h"

namespace qm {
namespace {

// Turns the emulated screen into two PNG files. SaveScreenshot builds a stem from the local time,
// finds a number under which neither file exists, and renders the screen once. AsSeen enlarges
// that image; the large picture is written first, then the 320x200 one, so both show the same
// moment with the same palette.
std::string ScreenshotStem(const std::tm& t) {
  char name[64];
  std::strftime(name, sizeof name, "quillenmarsh-%Y%m%d-%H%M%S", &t);
  return name;
}

// Palette indices cannot be blended, so each output pixel copies just the first source pixel of
// its taps: x 7, y 13 takes column 1, row 2.
std::vector<uint8_t> AsSeen(const FrameImage& image) {
  const std::vector<Tap> columns = ScaleTaps(ScalingMode::kInteger, kScreenWidth, kShotWidth);
  const std::vector<Tap> rows = ScaleTaps(ScalingMode::kInteger, kScreenHeight, kShotHeight);
  std::vector<uint8_t> pixels(static_cast<size_t>(kShotWidth) * kShotHeight);
  for (size_t y = 0; y < rows.size(); ++y) {
    const uint8_t* from = &image.pixels[static_cast<size_t>(rows[y].first) * kScreenWidth];
    uint8_t* to = &pixels[y * kShotWidth];
    for (size_t x = 0; x < columns.size(); ++x) to[x] = from[columns[x].first];
  }
  return pixels;
}

}  // namespace

std::optional<ScreenshotFiles> SaveScreenshot(const Screen& screen, bool blink_on,
                                              const std::string& directory,
                                              std::time_t taken, std::string* error) {
  std::tm local{};
  localtime_r(&taken, &local);
  const std::string stem = ScreenshotStem(local);
  const std::filesystem::path folder(directory);
  ScreenshotFiles files;
  std::error_code ignored;
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    files.picture = (folder / (name + ".png")).string();
    files.exact = (folder / (name + "-320x200.png")).string();
    // Both names must be free, so that a pair shares one number. A lookup that fails counts as
    // free: a missing folder ends the loop and the write then gives the reason.
    if (!std::filesystem::exists(files.picture, ignored) &&
        !std::filesystem::exists(files.exact, ignored)) {
      break;
    }
  }
  FrameImage image;
  RenderFrame(screen, image, blink_on);
  const std::vector<uint8_t> seen = AsSeen(image);
  if (!WriteIndexedPng(files.picture, kShotWidth, kShotHeight, seen, image.palette, error) ||
      !WriteIndexedPng(files.exact, image, error)) {
    // When the exact image fails, the picture already written must not stay behind alone.
    // `ignored` leaves the writer's reason in `error`.
    std::filesystem::remove(files.picture, ignored);
    return std::nullopt;
  }
  return files;
}

}  // namespace qm
