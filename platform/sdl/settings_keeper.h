// What the player changes in the window, kept in the settings file for the next game: a
// new size or place once the window has stood still a moment, full screen and the
// loudness at once. Only what the player changed is kept: the window as an option or
// the window manager put it is not, so a one-off option holds for its own game alone.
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
  SettingsKeeper(const SettingsKeeper&) = delete;
  SettingsKeeper& operator=(const SettingsKeeper&) = delete;

  // How the window stood when it opened, as the game put it: a size or place it still has
  // is none of the player's doing.
  void Opened(const WindowLayout& layout) { opened_ = layout; }
  // The window moved or changed size: its layout is to be kept by real time `due`.
  void LayoutChanged(double due);
  bool LayoutDue(double now) const { return now >= due_; }
  bool LayoutPending() const { return due_ < kNever; }
  // The player turned full screen on or off.
  void FullScreenToggled() { full_screen_toggled_ = true; }
  // Keeps what the player changed of `layout`, the window as it stands now.
  void KeepLayout(const WindowLayout& layout);
  // Writes what is to be kept, without asking the window how it stands.
  void KeepWhatIsKept() { WriteNow(); }
  // The player set the loudness: kept at once.
  void KeepSound(int volume, bool muted);

 private:
  void WriteNow();

  static constexpr double kNever = std::numeric_limits<double>::infinity();
  std::string path_;
  Settings saved_;    // what the file held when the game began
  Settings changed_;  // what the file is to hold
  Settings written_;  // what it holds
  WindowLayout opened_;
  bool full_screen_toggled_ = false;
  double due_ = kNever;
};

}  // namespace qm
