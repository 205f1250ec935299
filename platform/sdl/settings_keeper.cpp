// The settings written only when what the file is to hold differs from what it holds, so
// that a game in which the player changed nothing leaves the file as it was.
#include "platform/sdl/settings_keeper.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qm {

SettingsKeeper::SettingsKeeper(std::string path, const Settings& saved)
    : path_(std::move(path)), saved_(saved), changed_(saved), written_(saved) {}

void SettingsKeeper::LayoutChanged(double due) { due_ = std::min(due_, due); }

void SettingsKeeper::KeepLayout(const WindowLayout& layout) {
  due_ = kNever;
  if (layout.width != opened_.width || layout.height != opened_.height) {
    changed_.window_width = layout.width;
    changed_.window_height = layout.height;
  } else {
    changed_.window_width = saved_.window_width;
    changed_.window_height = saved_.window_height;
  }
  if (layout.x != opened_.x || layout.y != opened_.y) {
    changed_.window_x = layout.x;
    changed_.window_y = layout.y;
  } else {
    changed_.window_x = saved_.window_x;
    changed_.window_y = saved_.window_y;
  }
  changed_.full_screen = full_screen_toggled_ ? layout.full_screen : saved_.full_screen;
  WriteNow();
}

void SettingsKeeper::KeepSound(int volume, bool muted) {
  changed_.volume = volume;
  changed_.muted = muted;
  WriteNow();
}

void SettingsKeeper::WriteNow() {
  if (path_.empty() || changed_ == written_) return;
  std::string error;
  if (WriteSettings(path_, changed_, &error)) {
    written_ = changed_;
    return;
  }
  // Said once: a file the game may not write stays so for the rest of the game.
  std::fprintf(stderr, "quillenmarsh: settings not kept: %s\n", error.c_str());
  path_.clear();
}

}  // namespace qm
