// F12 in the window: both screenshots saved, and where they went said on stderr and over
// the picture for a moment.
#pragma once

#include <string>

#include "platform/kit/overlay.h"
#include "platform/screen.h"

namespace qm {

// Saves the screen into `folder` and puts the notice up on `marks` until real time `until`.
void TakeScreenshot(const Screen& screen, bool blink_on, const std::string& folder,
                    Overlay& marks, double until);

}  // namespace qm
