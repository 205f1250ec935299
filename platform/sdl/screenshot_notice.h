// F12 in the window: both screenshots saved, and where they went said over the picture
// for a moment (the folder shortened with ~) and on stderr in full.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/overlay.h"
#include "platform/screen.h"

namespace qm {

// `folder` (absolute) as the notice shows it: under `home` as "~/...", and, when longer
// than a notice line holds, its end after "...".
std::string ShownFolder(std::string_view folder, std::string_view home);

// Saves the screen into `folder` and puts the notice up on `marks` until real time `until`.
void TakeScreenshot(const Screen& screen, bool blink_on, const std::string& folder,
                    Overlay& marks, double until);

}  // namespace qm
