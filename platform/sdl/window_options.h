// What the window opens with: the settings file's values, with the command line's over
// them for this game only.
#pragma once

#include <string>

#include "platform/sdl/command_line.h"
#include "platform/sdl/sdl_host.h"

namespace qm {

// The host's options from the settings file at `settings_path` and the options `given`.
// What the file holds that cannot be read is said on stderr, once, and the game starts
// all the same.
SdlHostOptions WindowOptions(const GameOptions& given, const std::string& settings_path);

}  // namespace qm
