// The game's entry: reads the command line, goes to the working directory it names,
// opens the window and runs the program on it; the status is the program's own.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kit/data_directories.h"
#include "platform/platform.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/player_folders.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/sdl_host.h"

namespace qm {
namespace {

constexpr int kExitBadArguments = 2;

const char* FromEnvironment(const char* name) { return std::getenv(name); }

FileLocations Locations() {
  std::vector<std::string> picture = InstalledDataDirectories();
  picture.insert(picture.begin(), "the working directory");
  picture.push_back("beside the executable, " + ExecutableDirectory());
  return {DataFolder(FromEnvironment), SettingsFile(FromEnvironment), picture};
}

// Goes to the directory the game keeps its files in. Nothing, or the line that says why
// not and the status to end with.
struct Refusal {
  std::string line;
  int status = 0;
};

std::optional<Refusal> EnterWorkingDirectory(const GameOptions& options) {
  std::string directory = options.directory;
  if (options.user_directory) {
    directory = DataFolder(FromEnvironment);
    std::string error;
    if (!MakeFolder(directory, &error)) return Refusal{error, 1};
  }
  if (directory.empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec)) {
    return Refusal{"no directory \"" + directory + "\"", kExitBadArguments};
  }
  if (::chdir(directory.c_str()) != 0) {
    return Refusal{"cannot enter " + directory + ": " + std::strerror(errno), 1};
  }
  return std::nullopt;
}

// The settings file's values, with the command line's over them. What the file holds that
// cannot be read is said here, once, and the game starts all the same.
SdlHostOptions HostOptions(const GameOptions& given) {
  SdlHostOptions options;
  options.settings_path = SettingsFile(FromEnvironment);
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

int Main(std::span<const std::string_view> args) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(UsageText(Locations()).c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::printf("quillenmarsh %s\n", QM_VERSION);
      return 0;
    case CommandLine::Action::kRefused:
      std::fprintf(stderr, "quillenmarsh: %s (see --help)\n", line.error.c_str());
      return kExitBadArguments;
    case CommandLine::Action::kRun:
      break;
  }
  if (std::optional<Refusal> refusal = EnterWorkingDirectory(line.options)) {
    std::fprintf(stderr, "quillenmarsh: %s\n", refusal->line.c_str());
    return refusal->status;
  }
  LetFileSizeLimitsRefuseWrites();
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::Open(HostOptions(line.options), &error);
  if (host == nullptr) {
    std::fprintf(stderr, "quillenmarsh: %s\n", error.c_str());
    return 1;
  }
  try {
    Platform pc(*host);
    return RunProgram(pc);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qm::Main(args);
}
