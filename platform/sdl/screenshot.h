// F12: what the screen shows, saved as a PNG named with the time it was taken.
#pragma once

#include <optional>
#include <string>

#include "platform/screen.h"

namespace qm {

// Saves the screen into `directory` as "quillenmarsh-YYYYMMDD-HHMMSS.png" in local time;
// a second shot in the same second gets "-2", "-3" rather than replacing the first.
// Gives the file's path, or nothing with the reason in `error`.
std::optional<std::string> SaveScreenshot(const Screen& screen, bool blink_on,
                                          const std::string& directory, std::string* error);

}  // namespace qm
