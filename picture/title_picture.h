// Shows the title picture: a GIF under the game's own extension, with its own palette.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qm {

void LoadTitlePicture(Platform& pc, std::string_view name);

}  // namespace qm
