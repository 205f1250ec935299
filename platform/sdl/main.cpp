// The game's entry: reads the command line, goes to the working directory it names,
// opens the window and runs the program on it; the status is the program's own.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
#include "platform/run/best_replay.h"
#include "platform/kit/data_directories.h"
#include "platform/kit/disk_files.h"
#include "platform/kit/exit_status.h"
#include "platform/kit/private_folder.h"
#include "platform/kit/replay_file.h"
#include "platform/kit/run_link.h"
#include "platform/kit/same_file.h"
#include "platform/kit/whole_file.h"
#include "platform/run/run_end.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/player_folders.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/start_failure.h"
#include "platform/sdl/window_options.h"
#include "platform/sdl/x11_display.h"

namespace qm {
namespace {

const char* FromEnvironment(const char* name) { return std::getenv(name); }

FileLocations Locations() {
  std::vector<std::string> picture = {"the working directory"};
  const std::string exe = ExecutableDirectory();
  for (const std::string& directory : DataDirectoriesOnDisk(false)) {
    picture.push_back(directory == exe ? "beside the executable, " + directory : directory);
  }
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
    if (!ClaimDataFolder(directory, &error)) return Refusal{error, kExitFailed};
  }
  if (directory.empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec)) {
    return Refusal{"no directory \"" + directory + "\"", kExitBadArguments};
  }
  if (::chdir(directory.c_str()) != 0) {
    return Refusal{"cannot enter " + directory + ": " + std::strerror(errno), kExitFailed};
  }
  return std::nullopt;
}

// A file named on the command line, from where the player started the game: the game
// goes to its working directory before it opens it.
std::string FromStart(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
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
  const std::string record_path = FromStart(line.options.record_path);
  const std::string replay_path = FromStart(line.options.replay_path);
  std::optional<Replay> replay;
  if (!replay_path.empty()) {
    std::string why;
    replay = ReadReplayFile(replay_path, &why);
    if (!replay) {
      SayCannotStart(replay_path + ": " + why);
      return kExitBadArguments;
    }
  }
  if (std::optional<Refusal> refusal = EnterWorkingDirectory(line.options)) {
    SayCannotStart(refusal->line);
    return refusal->status;
  }
  LetFileSizeLimitsRefuseWrites();
  // Known before the game, so that no game is played for a replay that cannot be kept, or
  // that would go over the record or the best game's replay the game keeps itself.
  if (!record_path.empty()) {
    if (std::optional<std::string> same = SameFileAsAnother(
            {{"the record", kRecordFileName, true},
             {"the best game's replay", kBestReplayFileName, true},
             {"--record", record_path, true}})) {
      SayCannotStart(*same);
      return kExitBadArguments;
    }
    if (std::string why; !CanReplaceFile(record_path, &why)) {
      SayCannotStart(why);
      return kExitOutputFailed;
    }
  }
  SdlHostOptions host_options = WindowOptions(line.options, SettingsFile(FromEnvironment));
  // A replay never touches the player's own record: it plays in a directory of its own,
  // or in the one --dir names, which gets the record the replay began with.
  std::optional<PrivateFolder> playing;
  if (replay && line.options.directory.empty()) {
    playing.emplace();
    if (playing->Path().empty()) {
      SayCannotStart(std::string("no directory to play the replay in: ") +
                     std::strerror(errno));
      return kExitFailed;
    }
    host_options.working_directory = playing->Path();
  }
  host_options.data_directories = DataDirectoriesOnDisk(!host_options.working_directory.empty());
  RunRecorder* keeper = nullptr;
  host_options.file_written = [&keeper](std::string_view name) {
    if (keeper != nullptr && name == kRecordFileName) keeper->RecordWritten();
  };
  // The run so far, stopped at this poll with the score as it stands: at the play-again
  // question, the game just played.
  ProgramReport report;
  std::unique_ptr<SdlHost> host;
  host_options.run_link = [&keeper, &report, &host](std::string* why)
      -> std::optional<std::string> {
    if (keeper == nullptr) {
      *why = "a replay is being played";
      return std::nullopt;
    }
    const Replay so_far =
        keeper->Recorder().Finish(std::nullopt, report.Score(), host->Now());
    return MakeRunLink(kDefaultPageAddress, FormatReplay(so_far), why);
  };
  std::string error;
  host = SdlHost::Open(host_options, &error);
  if (host == nullptr) {
    SayCannotStart(error);
    return kExitFailed;
  }

  std::optional<ReplayPlayer> player;
  std::optional<RunRecorder> recorder;
  InputTap* tap = nullptr;
  if (replay) {
    std::optional<std::string> why = StartMismatch(replay->start, StartHere(*host));
    if (!why && !PrepareReplayRecord(host->WorkingDirectory(), replay->start, &error)) {
      why = error;
    }
    if (why) {
      SayCannotStart(replay_path + ": " + *why);
      return kExitBadArguments;
    }
    tap = &player.emplace(*replay, *host);
    host->PlayReplay(&*player);
  } else {
    tap = &recorder.emplace(StartHere(*host), *host, report);
    keeper = &*recorder;
  }

  std::optional<RunEnd> run_end;
  try {
    run_end = RunToEnd(*host, line.options.program, tap, &report);
  } catch (const DisplayLost&) {
    // Nothing that talks to the display may run now, the host's own end included: what a
    // closed window would keep is kept, and the game ends here.
    std::fprintf(stderr, "quillenmarsh: the display went away\n");
    host->KeepSettingsWithoutTheDisplay();
    if (recorder && !record_path.empty()) {
      const Replay whole = recorder->Recorder().Finish(std::nullopt, report.Score(), host->Now());
      if (!WriteReplayFile(record_path, whole, &error)) {
        std::fprintf(stderr, "quillenmarsh: %s\n", error.c_str());
      }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(kExitFailed);
  }
  const RunEnd& end = *run_end;
  if (recorder && !record_path.empty()) {
    const Replay whole = recorder->Recorder().Finish(end.Status(), end.score, end.time);
    if (!WriteReplayFile(record_path, whole, &error)) {
      std::fprintf(stderr, "quillenmarsh: %s\n", error.c_str());
    }
  }
  if (player) {
    const bool reached = ReachedRecordedEnd(*player, end);
    std::printf("%s\n", ReplayEndLine(reached, end.score).c_str());
    if (!reached) return kExitReplayLeftItsCourse;
    return end.Status().value_or(kExitFine);
  }
  return end.status;
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The threads beside the game's (the signal watcher, the sound device's, the sound
  // libraries' while they look for a device) allocate little and seldom: one heap for
  // all, where each thread's first allocation took an arena of its own, 200 KB or so.
  mallopt(M_ARENA_MAX, 1);
#endif
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qm::Main(args);
}
