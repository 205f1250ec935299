// The window game's command line: what the player asked for, read from the arguments
// alone (no files, no display), so that every option and refusal is tested as text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/kit/option_table.h"
#include "platform/sdl/letterbox.h"

namespace qm {

// What the command line sets. A new option is a field here and a row in the table of
// command_line.cpp, which gives its help line too. An option not given stays empty, so
// that the settings file, then the game's own default, decides it.
struct GameOptions {
  std::optional<bool> full_screen;
  std::optional<int> scale;  // the window is scale times 320x240
  std::optional<ScalingMode> scaling;
  std::optional<int> volume;  // 0 to 100
  std::optional<bool> muted;
  std::optional<bool> pause_on_focus_loss;
  std::string directory;        // --dir: the game's working directory
  bool user_directory = false;  // --user-dir: the player's data folder is the working one
  std::string record_path;      // --record: keep a replay of the run there
  std::string replay_path;      // --replay: play this replay instead of the player
  ProgramOptions program;       // what the options tell the game itself
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefused };
  Action action = Action::kRun;
  GameOptions options;
  std::string error;  // when refused: the one line to print, without the program's name
};

// `args` without the program's name. The first bad argument refuses the whole line.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// Every option of the table, in its order, for the checks of the help and the manual.
std::vector<OptionName> GameOptionNames();

// Where the game's files live, for the help text.
struct FileLocations {
  std::string data_folder;  // the player's data folder (--user-dir, the desktop entry)
  std::string settings_file;
  std::vector<std::string> title_picture;  // where Bricks.efx is looked for, in turn
};

// The --help text: usage, every option, the files and where they live.
std::string UsageText(const FileLocations& files);

}  // namespace qm
