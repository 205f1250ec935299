// F12: what the screen shows, saved as PNG files named with the time it was taken.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/screen.h"

namespace qm {

// The size of the picture as a 4:3 monitor showed it, every game pixel 5 screen pixels
// wide and 6 tall: the one size where all of them are alike without any blending.
inline constexpr int kShotWidth = 1600;
inline constexpr int kShotHeight = 1200;

struct ScreenshotFiles {
  std::string picture;  // kShotWidth x kShotHeight, as seen
  std::string exact;    // 320x200, the screen's own pixels
};

// Saves the screen into `directory` as "quillenmarsh-YYYYMMDD-HHMMSS.png" (as seen) and
// "quillenmarsh-YYYYMMDD-HHMMSS-320x200.png" (the emulated screen's own pixels, as the
// runner's --shot writes them), named by the local time `taken`; a second shot in the
// same second gets "-2", "-3" rather than replacing the first. Both are 8-bit indexed PNGs with the
// screen's palette. Gives the files' paths, or nothing with the reason in `error`.
std::optional<ScreenshotFiles> SaveScreenshot(const Screen& screen, bool blink_on,
                                              const std::string& directory,
                                              std::time_t taken, std::string* error);

}  // namespace qm
