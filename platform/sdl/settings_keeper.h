// What the player changes in the window, kept in the settings file for the next game: a
// new size or place once the window has stood still a moment, the loudness at once, and
// whatever is still due when the game ends.
#pragma once

#include <limits>
#include <string>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/settings.h"

namespace qm {

class SettingsKeeper {
 public:
  // `saved` is what the file at `path` holds; an empty path keeps nothing.
  SettingsKeeper(std::string path, const Settings& saved);
  // Writes what is still due.
  ~SettingsKeeper();
  SettingsKeeper(const SettingsKeeper&) = delete;
  SettingsKeeper& operator=(const SettingsKeeper&) = delete;

  // The window now stands as `layout`: kept at real time `due` at the latest.
  void KeepLayout(const WindowLayout& layout, double due);
  // The player set the loudness: kept at once.
  void KeepSound(int volume, bool muted);
  void WriteWhenDue(double now);

 private:
  void WriteNow();

  static constexpr double kNever = std::numeric_limits<double>::infinity();
  std::string path_;
  Settings changed_;  // what the file is to hold
  Settings written_;  // what it holds
  double due_ = kNever;
};

}  // namespace qm
