// The window game as bench/frame_pacing.sh measures it: the game's own host, program and
// replay tap on the options of the game's command line, with the present log attached
// (QM_PRESENT_LOG=FILE). The game itself writes no log; this is the same game told to.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "bench/present_log.h"
#include "platform/errors.h"
#include "platform/kit/data_directories.h"
#include "platform/kit/replay_file.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/player_folders.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/window_options.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qm::CommandLine line = qm::ParseCommandLine(args);
  if (line.action != qm::CommandLine::Action::kRun) {
    std::fprintf(stderr, "paced-window-game: %s\n",
                 line.error.empty() ? "takes the game's options only" : line.error.c_str());
    return 2;
  }
  qm::SdlHostOptions options =
      qm::WindowOptions(line.options, qm::SettingsFile([](const char* name) {
                          return std::getenv(name);
                        }));
  // The title picture and the other data files where the game finds them.
  options.data_directories = qm::DataDirectoriesOnDisk(false);
  const std::unique_ptr<qm::PresentLog> log = qm::PresentLog::FromEnvironment();
  options.present_watcher = log.get();
  std::string error;
  std::unique_ptr<qm::SdlHost> host = qm::SdlHost::Open(options, &error);
  if (host == nullptr) {
    std::fprintf(stderr, "paced-window-game: %s\n", error.c_str());
    return 1;
  }
  // The game records every run; so does the game measured.
  qm::ReplayRecorder recorder(qm::StartHere(*host));
  try {
    qm::Platform pc(*host);
    pc.SetTap(&recorder);
    return qm::RunProgram(pc, {});
  } catch (const qm::ProgramEnd& end) {
    return end.status;
  }
}
