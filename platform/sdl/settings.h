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

// The text of a settings file the player may have written, with what changed from
// `before` (what `text` says) to `after` put in: a changed value replaced where it stands,
// its comment kept; a new one at the end of its section; every other line, comment and
// blank as it was. An empty text gives the game's own file for `after`.
std::string UpdateSettingsText(std::string_view text, const Settings& before,
                               const Settings& after);

// The settings in the file at `path`; the defaults, and no problem, when there is none.
// A link of the player's own is followed, another user's is not.
Settings ReadSettings(const std::string& path, std::vector<std::string>* problems);
// Puts `settings` into the file at `path` as UpdateSettingsText does, replacing it in one
// step (written beside it under a name of its own, flushed and renamed over it), so that
// a crash or a second game writing at the same moment leaves one whole file or the
// other; its mode is kept, and a link of the player's own is written through. Makes the
// folder when missing. A file that could not be read whole, that is read-only or that is
// another user's link is left as it is. False, with the reason in `error`, when it is
// not written.
bool WriteSettings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace qm
