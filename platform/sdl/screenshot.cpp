// Screenshots from the window: the picture as a monitor showed it, for the player, and
// the same native image the runner's --shot writes, whose palette indices a test can
// compare.
#include "platform/sdl/screenshot.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/kit/frame_image.h"
#include "platform/kit/pixel_blend.h"
#include "platform/kit/png_writer.h"
#include "platform/sdl/letterbox.h"

namespace qm {
namespace {

// One rendered frame becomes two PNG files with a shared time-based stem: the indexed one is
// written from the frame itself, the other from a 4:3 RGB copy scaled in memory. SaveScreenshot
// renders first because the frame's size is part of a file name, then picks a free pair of names,
// scales and writes. The caller gets both paths or nothing.
std::string ScreenshotStem(const std::tm& t) {
  char name[64];
  std::strftime(name, sizeof name, "quillenmarsh-%Y%m%d-%H%M%S", &t);
  return name;
}

// The picture at 4:3, scaled sharp as the window scales it by default.
std::vector<uint8_t> AsSeen(const FrameImage& image) {
  const std::vector<Tap> columns = ScaleTaps(ScalingMode::kSharp, image.width, kShotWidth);
  const std::vector<Tap> rows = ScaleTaps(ScalingMode::kSharp, image.height, kShotHeight);
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& c = image.palette[i];
    colours[i] = static_cast<uint32_t>(To8Bit(c.r)) << 16 |
                 static_cast<uint32_t>(To8Bit(c.g)) << 8 | To8Bit(c.b);
  }
  // Blends along one source row. A weight of 0 means the first pixel alone; otherwise the weight
  // is the second's share of 256, so 64 takes a quarter of it.
  auto across = [&](int y, size_t x) {
    const Tap& tap = columns[x];
    const uint32_t a = colours[image.At(tap.first, y)];
    return tap.weight == 0 ? a
                           : Blend(a, colours[image.At(tap.second, y)],
                                   static_cast<uint32_t>(tap.weight));
  };
  std::vector<uint8_t> rgb(static_cast<size_t>(kShotWidth) * kShotHeight * 3);
  for (size_t y = 0; y < rows.size(); ++y) {
    const Tap& tap = rows[y];
    uint8_t* to = &rgb[y * kShotWidth * 3];
    for (size_t x = 0; x < columns.size(); ++x) {
      uint32_t c = across(tap.first, x);
      // Blending down after across mixes up to four source pixels into one.
      if (tap.weight != 0) c = Blend(c, across(tap.second, x), static_cast<uint32_t>(tap.weight));
      to[3 * x] = static_cast<uint8_t>(c >> 16);
      to[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      to[3 * x + 2] = static_cast<uint8_t>(c);
    }
  }
  return rgb;
}

}  // namespace

std::optional<ScreenshotFiles> SaveScreenshot(const Screen& screen, bool blink_on,
                                              const std::string& directory,
                                              std::time_t taken, std::string* error) {
  std::tm local{};
  localtime_r(&taken, &local);
  const std::string stem = ScreenshotStem(local);
  const std::filesystem::path folder(directory);
  FrameImage image;
  RenderFrame(screen, image, blink_on);
  const std::string raster = "-" + std::to_string(image.width) + "x" + std::to_string(image.height);
  ScreenshotFiles files;
  std::error_code ignored;
  // Both names must be free, so a pair keeps one number: a second shot within the same second gets
  // "-2" in both. A failed check counts as free, which ends the loop and leaves the error to the
  // writers.
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    files.picture = (folder / (name + "-4x3.png")).string();
    files.exact = (folder / (name + raster + ".png")).string();
    if (!std::filesystem::exists(files.picture, ignored) &&
        !std::filesystem::exists(files.exact, ignored)) {
      break;
    }
  }

  const std::vector<uint8_t> seen = AsSeen(image);
  if (!WriteRgbPng(files.picture, kShotWidth, kShotHeight, seen, error) ||
      !WriteIndexedPng(files.exact, image, error)) {
    // When the second write fails, the finished picture goes too; a failed removal leaves the
    // writer's reason in place.
    std::filesystem::remove(files.picture, ignored);
    return std::nullopt;
  }
  return files;
}

}  // namespace qm
