// F12: what the screen shows, saved as PNG files named with the time it was taken.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/screen.h"

namespace qm {

// The size of the picture as a 4:3 monitor showed it: every graphics pixel 5 screen
// pixels wide and 6 tall, the one size where all of them are alike without any blending;
// every text dot 3 rows tall and 4.44 columns wide, scaled sharp as the window shows it.
inline constexpr int kShotWidth = 1600;
inline constexpr int kShotHeight = 1200;

struct ScreenshotFiles {
  std::string picture;  // kShotWidth x kShotHeight, 4:3 as seen
  std::string exact;    // 320x200 or 360x400, the screen's own pixels
};

// Saves the screen into `directory` as "quillenmarsh-YYYYMMDD-HHMMSS-4x3.png" (as seen,
// 8-bit RGB) and "quillenmarsh-YYYYMMDD-HHMMSS-320x200.png" or "...-360x400.png" (the
// screen's own raster, an 8-bit indexed PNG with its palette, as the runner's --shot
// writes it), named by the local time `taken`; a second shot in the same second gets "-2",
// "-3" rather than replacing the first. Gives the files' paths, or nothing with the reason
// in `error`.
std::optional<ScreenshotFiles> SaveScreenshot(const Screen& screen, bool blink_on,
                                              const std::string& directory,
                                              std::time_t taken, std::string* error);

}  // namespace qm
