// The player's own folders, where the desktop's rules put them: the data folder for the
// record and screenshots, the config folder for the settings file.
#pragma once

#include <functional>
#include <string>

namespace qm {

// Reads one environment variable; nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/quillenmarsh, by default ~/.local/share/quillenmarsh.
std::string DataFolder(const Environment& env);
// $XDG_CONFIG_HOME/quillenmarsh, by default ~/.config/quillenmarsh.
std::string ConfigFolder(const Environment& env);
// The settings file in the config folder.
std::string SettingsFile(const Environment& env);

// Makes `path` and any missing folder above it, each new one readable by the player
// alone. False, with the reason in `error`, when it cannot.
bool MakeFolder(const std::string& path, std::string* error);

// Makes the data folder at `path` as MakeFolder does, and takes it only if it is the
// player's own, as ssh takes its folder: one of another user's, or a link to one, is
// refused; the player's own that others may write or read into is tightened to 0700.
// False, with the one line to say in `error`, when it is refused or cannot be made.
bool ClaimDataFolder(const std::string& path, std::string* error);

}  // namespace qm
