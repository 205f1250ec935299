// The settings the host keeps are what the file held, never what the command line said:
// an option holds for the one game it was given to.
#include "platform/sdl/window_options.h"

#include <cstdio>
#include <vector>

#include "platform/sdl/settings.h"

namespace qm {

SdlHostOptions WindowOptions(const GameOptions& given, const std::string& settings_path) {
  SdlHostOptions options;
  options.given = given;
  options.settings_path = settings_path;
  std::vector<std::string> problems;
  const Settings saved = ReadSettings(options.settings_path, &problems);
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "quillenmarsh: %s: %s, ignored\n", options.settings_path.c_str(),
                 problem.c_str());
  }
  options.saved = saved;
  WindowLayout& layout = options.layout;
  layout.width = saved.window_width;
  layout.height = saved.window_height;
  layout.x = saved.window_x;
  layout.y = saved.window_y;
  if (given.scale) {
    layout.width = kWindowUnitWidth * *given.scale;
    layout.height = kWindowUnitHeight * *given.scale;
  }
  layout.full_screen = given.full_screen.value_or(saved.full_screen);
  layout.scaling = given.scaling.value_or(saved.scaling);
  options.volume = given.volume.value_or(saved.volume);
  options.muted = given.muted.value_or(saved.muted);
  options.pause_on_focus_loss = given.pause_on_focus_loss.value_or(saved.pause_on_focus_loss);
  if (!saved.screenshot_folder.empty()) options.screenshot_folder = saved.screenshot_folder;
  return options;
}

}  // namespace qm
