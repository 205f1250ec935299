// The settings written only when what the file is to hold differs from what it holds, so
// that a game in which the player changed nothing leaves the file as it was.
#include "platform/sdl/settings_keeper.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qm {

SettingsKeeper::SettingsKeeper(std::string path, const Settings& saved)
    : path_(std::move(path)), changed_(saved), written_(saved) {}

SettingsKeeper::~SettingsKeeper() {
  if (due_ < kNever) WriteNow();
}

void SettingsKeeper::KeepLayout(const WindowLayout& layout, double due) {
  changed_.full_screen = layout.full_screen;
  changed_.window_width = layout.width;
  changed_.window_height = layout.height;
  changed_.window_x = layout.x;
  changed_.window_y = layout.y;
  due_ = std::min(due_, due);
}

void SettingsKeeper::KeepSound(int volume, bool muted) {
  changed_.volume = volume;
  changed_.muted = muted;
  WriteNow();
}

void SettingsKeeper::WriteWhenDue(double now) {
  if (now >= due_) WriteNow();
}

void SettingsKeeper::WriteNow() {
  due_ = kNever;
  if (path_.empty() || changed_ == written_) return;
  std::string error;
  if (WriteSettings(path_, changed_, &error)) {
    written_ = changed_;
  } else {
    std::fprintf(stderr, "quillenmarsh: settings not kept: %s\n", error.c_str());
  }
}

}  // namespace qm
