// The settings that stick from one game to the next: the window's size, place and full
// screen, the scaling, the loudness, and where screenshots go. Kept in a small INI file
// the player may edit; what it cannot read is said once and left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/letterbox.h"

namespace qm {

struct Settings {
  int window_width = 0;  // 0: the largest whole multiple that fits
  int window_height = 0;
  std::optional<int> window_x;  // nothing: in the middle of the display
  std::optional<int> window_y;
  bool full_screen = false;
  ScalingMode scaling = ScalingMode::kSharp;
  int volume = 100;  // 0 to 100
  bool muted = false;
  bool pause_on_focus_loss = true;
  std::string screenshot_folder;  // empty: the game's working directory

  bool operator==(const Settings&) const = default;
};

// The settings in `text`, defaults for what it leaves out. Each line that cannot be read
// or is not known adds one sentence to `problems`.
Settings ParseSettings(std::string_view text, std::vector<std::string>* problems);
// The file's text for `settings`.
std::string SettingsText(const Settings& settings);

// The settings in the file at `path`; the defaults, and no problem, when there is none.
Settings ReadSettings(const std::string& path, std::vector<std::string>* problems);
// Replaces the file at `path` in one step: written beside it under a name of its own,
// flushed to the disk and renamed over it, so that a crash or a second game writing at
// the same moment leaves one whole file or the other. Makes the folder when missing.
// False, with the reason in `error`, when it cannot.
bool WriteSettings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace qm
