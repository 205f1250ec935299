// The one-line name entry field with its cursor mark.
#pragma once

#include <string>

#include "platform/platform.h"

namespace qm {

// Lets the player type at the text cursor until Enter; gives PlayerName.
std::string DInput(Platform& pc, float MaxLength, float TextColour, float CursorColour);

}  // namespace qm
