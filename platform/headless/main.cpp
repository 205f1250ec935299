// quillenmarsh-headless: plays the whole game in virtual time from a key script and
// keeps what came out of it as PNG shots, a WAV of the speaker and a trace of events.
// Same arguments, same files, on any machine.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/kit/data_directories.h"
#include "platform/kit/disk_files.h"
#include "platform/kit/exit_status.h"
#include "platform/headless/gif_movie.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/trace_lines.h"
#include "platform/kit/png_writer.h"
#include "platform/kit/private_folder.h"
#include "platform/kit/quoted.h"
#include "platform/kit/replay_file.h"
#include "platform/kit/sound_renderer.h"
#include "platform/headless/replay_check.h"
#include "platform/kit/wav_writer.h"
#include "platform/run/run_end.h"
#include "platform/headless/runner_command_line.h"
#include "platform/kit/run_link.h"
#include "platform/kit/same_file.h"
#include "platform/kit/whole_file.h"

namespace qm {
namespace {

// The working directory of --dir, made when it is missing (in a folder that is there), as
// a player who names a new folder for a playback expects. Nothing when it is there now;
// else why not.
std::optional<std::string> MakeWorkingDirectory(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
  if (errno == EEXIST) return Quoted(path) + " is not a directory";
  return "cannot make the directory " + Quoted(path) + ": " + std::strerror(errno);
}

// Sound out needs the tones and the cut-offs in the order they happened: a tone
// scheduled after a cut-off must not be cut by it. The host keeps no list of its own, so
// a run of hours stays as small as a run of seconds.
class RunnerHost : public HeadlessHost {
 public:
  // `sound` may be null, when no WAV was asked for. It is not owned and must outlive the host.
  RunnerHost(HeadlessOptions options, SoundRenderer* sound)
      : HeadlessHost(WithoutToneList(std::move(options))), sound_(sound) {}

  void ToneScheduled(const Tone& tone) override {
    HeadlessHost::ToneScheduled(tone);
    sound_end_ = std::max(sound_end_, tone.end);
    if (sound_) sound_->Add(tone);
  }
  void SoundStopped(double at) override {
    HeadlessHost::SoundStopped(at);
    sound_end_ = std::min(sound_end_, at);
    if (sound_) sound_->StopFrom(at);
  }
  // When the last sound ends.
  double SoundEnd() const { return sound_end_; }
  // A script waiting on another game's record lock says why it stands, as the window does.
  void LockWaitNotice(std::string_view notice) override {
    HeadlessHost::LockWaitNotice(notice);
    if (!notice.empty()) std::cerr << "quillenmarsh-headless: " << notice << "\n";
  }

 private:
  // Static because it runs while the base class's argument is being built, when there is no object
  // yet.
  static HeadlessOptions WithoutToneList(HeadlessOptions options) {
    options.keep_tones = false;
    return options;
  }

  SoundRenderer* sound_;
  double sound_end_ = 0;
};

// The replay checked against what this run would start from, and the record it began
// with put in place. Nothing when it can be played; else the reason.
std::optional<std::string> ReadyToPlay(const Replay& replay, Host& host) {
  // The comparison comes before anything is written, so a replay refused for a mismatch does not
  // touch the working directory.
  if (auto mismatch = StartMismatch(replay.start, StartHere(host))) return *mismatch;
  std::string error;
  if (!PrepareReplayRecord(host.WorkingDirectory(), replay.start, &error)) return error;
  return std::nullopt;
}

// Into `out`, opened before the run so that a file that cannot be made is known then.
bool WriteWavFile(std::ofstream& out, const std::string& path, SoundRenderer& sound,
                  double seconds, std::string* error) {
  const WavOutcome outcome = WriteWav(sound, seconds, [&out](std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  });
  if (outcome == WavOutcome::kTooLong) {
    *error = "the run is too long for a WAV file";
    return false;
  }
  out.close();
  if (outcome != WavOutcome::kWritten || !out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// The first output that is an input, the game's own files or another output: writing it
// would destroy what the run reads or what another output keeps.
std::optional<std::string> OutputOverAnother(const RunnerOptions& args) {
  std::vector<NamedFile> files;
  if (!args.replay_path.empty()) files.push_back({"--replay", args.replay_path, false});
  if (!args.keys_path.empty()) files.push_back({"--keys", args.keys_path, false});
  // A replay without --dir plays in a folder of its own, where no output can go.
  if (args.directory_given || args.replay_path.empty()) {
    const std::string& dir = args.host.directory;
    files.push_back({"the title picture", dir + "/Bricks.efx", false});
    files.push_back({"the record", dir + "/" + kRecordFileName, true});
  }
  for (const RunnerOptions::Shot& shot : args.shots) files.push_back({"--shot", shot.path, true});
  for (const auto& [option, path] : {std::pair{"--wav", &args.wav_path},
                                     {"--trace", &args.trace_path}, {"--gif", &args.gif_path},
                                     {"--record", &args.record_path}}) {
    if (!path->empty()) files.push_back({option, *path, true});
  }
  return SameFileAsAnother(files);
}

// --check: one line for each replay, in the order given, as soon as it is known.
int CheckAll(const RunnerOptions& args) {
  const CheckGround ground = CheckGroundHere(args.host.directory, DataDirectoriesOnDisk(false));
  bool refused = false;
  bool left_course = false;
  CheckReplayFiles(args.check_paths, ground, args.jobs, [&](const ReplayCheck& check) {
    std::cout << CheckLine(check) << '\n';
    refused |= !check.played;
    left_course |= check.played && !check.reached;
  });
  std::cout.flush();
  if (refused) return kExitBadArguments;
  return left_course ? kExitReplayLeftItsCourse : 0;
}

// --link: the replay file's exact bytes, once they are known to be a replay.
int PrintLink(const RunnerOptions& args) {
  std::string error;
  std::optional<std::string> link;
  const std::optional<std::string> bytes = ReadReplayBytes(args.link_path, &error);
  if (bytes && ParseReplay(*bytes, &error)) {
    link = MakeRunLink(args.page_address.empty() ? kDefaultPageAddress : args.page_address,
                       *bytes, &error);
  }
  if (!link) {
    std::cerr << "quillenmarsh-headless: " << args.link_path << ": " << error << "\n";
    return kExitBadArguments;
  }
  std::cout << *link << '\n';
  return 0;
}

int Main(int argc, char** argv) {
  LetFileSizeLimitsRefuseWrites();
  const std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  RunnerCommandLine command_line = ParseRunnerCommandLine(words);
  if (command_line.action == RunnerCommandLine::Action::kHelp) {
    std::cout << RunnerUsageText();
    return 0;
  }
  if (command_line.action == RunnerCommandLine::Action::kVersion) {
    std::cout << "quillenmarsh-headless " << QM_VERSION << "\n";
    return 0;
  }
  if (command_line.action == RunnerCommandLine::Action::kRefused) {
    std::cerr << "quillenmarsh-headless: " << command_line.error << " (see --help)\n";
    return kExitBadArguments;
  }
  RunnerOptions& args = command_line.options;
  if (args.check) return CheckAll(args);
  if (!args.link_path.empty()) return PrintLink(args);
  if (std::optional<std::string> same = OutputOverAnother(args)) {
    std::cerr << "quillenmarsh-headless: " << *same << "\n";
    return kExitBadArguments;
  }

  std::optional<Replay> replay;
  if (!args.replay_path.empty()) {
    std::string error;
    replay = ReadReplayFile(args.replay_path, &error);
    if (!replay) {
      std::cerr << "quillenmarsh-headless: " << args.replay_path << ": " << error << "\n";
      return kExitBadArguments;
    }
    // Known before the run, as --until is, so that the run is not played for nothing.
    if (const std::optional<OutputLimit> limit = OutputTooShortFor(args, replay->end.time);
        limit && !args.until_given) {
      std::cerr << "quillenmarsh-headless: " << args.replay_path << ": a replay of "
                << FixedSeconds(replay->end.time) << " seconds is longer than " << limit->option
                << " holds (" << static_cast<int>(limit->seconds) << ")\n";
      return kExitBadArguments;
    }
    PaceByReplay(*replay, args.host);
    // A replay ends where its recording did.
    if (!args.until_given) args.host.until = std::numeric_limits<double>::infinity();
  }

  bool output_failed = false;
  auto open = [](std::ofstream& file, const std::string& path) {
    if (path.empty()) return true;
    file.open(path, std::ios::binary | std::ios::trunc);
    if (file) return true;
    std::cerr << "quillenmarsh-headless: cannot write " << path << ": " << std::strerror(errno)
              << "\n";
    return false;
  };
  if (std::optional<std::string> why = MakeWorkingDirectory(args.host.directory)) {
    std::cerr << "quillenmarsh-headless: " << *why << "\n";
    return kExitBadArguments;
  }
  // A replay kept at the end must be one that can be written, or the run is for nothing.
  if (std::string error; !args.record_path.empty() && !CanReplaceFile(args.record_path, &error)) {
    std::cerr << "quillenmarsh-headless: " << error << "\n";
    return kExitOutputFailed;
  }
  std::ofstream trace;
  std::ofstream wav;
  std::ofstream gif;
  if (!open(trace, args.trace_path) || !open(wav, args.wav_path) ||
      !open(gif, args.gif_path)) {
    return kExitOutputFailed;
  }

  std::optional<SoundRenderer> sound;
  if (wav.is_open()) sound.emplace(kSampleRate);

  // Without --dir a replay plays in a folder of its own: its course may set a record,
  // and the player's own in the current directory is not its to change. The picture
  // beside the player is still the first one looked for.
  std::optional<PrivateFolder> playing;
  if (replay && !args.directory_given) {
    playing.emplace();
    if (playing->Path().empty()) {
      std::cerr << "quillenmarsh-headless: no directory to play the replay in: "
                << std::strerror(errno) << "\n";
      return kExitFailed;
    }
    args.host.directory = playing->Path();
  }
  args.host.data_directories = DataDirectoriesOnDisk(playing.has_value());
  const double until = args.host.until;
  RunnerHost host(std::move(args.host), sound ? &*sound : nullptr);
  std::optional<GifMovie> movie;
  if (gif.is_open()) {
    movie.emplace(gif);
    host.OnHundredths([&movie](int64_t k, const FrameImage& image, bool last) {
      movie->Picture(k, image);
      if (last) movie->End(k);
    });
  }
  if (trace.is_open()) {
    host.OnTrace([&trace](const std::string& line) { trace << line << '\n'; });
  }
  std::vector<bool> shot_taken(args.shots.size(), false);
  for (size_t i = 0; i < args.shots.size(); ++i) {
    auto take = [&, i](const FrameImage& image) {
      shot_taken[i] = true;
      std::string error;
      if (!WriteIndexedPng(args.shots[i].path, image, &error)) {
        std::cerr << "quillenmarsh-headless: " << error << "\n";
        output_failed = true;
      }
    };
    if (args.shots[i].time) {
      host.ShotAt(*args.shots[i].time, std::move(take));
    } else {
      host.ShotAtEnd(std::move(take));
    }
  }

  std::optional<ReplayPlayer> player;
  std::optional<ReplayRecorder> recorder;
  InputTap* tap = nullptr;
  if (replay) {
    if (auto why = ReadyToPlay(*replay, host)) {
      std::cerr << "quillenmarsh-headless: " << args.replay_path << ": " << *why << "\n";
      return kExitBadArguments;
    }
    tap = &player.emplace(*replay, host);
  } else if (!args.record_path.empty()) {
    tap = &recorder.emplace(StartHere(host));
  }

  const RunEnd result = RunToEnd(host, args.program, tap);

  if (recorder) {
    std::string error;
    if (!WriteReplayFile(args.record_path,
                         recorder->Finish(result.Status(), result.score, result.time),
                         &error)) {
      std::cerr << "quillenmarsh-headless: " << error << "\n";
      output_failed = true;
    }
  }

  for (size_t i = 0; i < args.shots.size(); ++i) {
    if (!shot_taken[i]) {
      std::cerr << "quillenmarsh-headless: no shot " << args.shots[i].path
                << ": the run was over at " << FixedSeconds(result.time) << "\n";
    }
  }
  if (trace.is_open()) {
    trace.close();
    if (!trace) {
      std::cerr << "quillenmarsh-headless: cannot write " << args.trace_path << "\n";
      output_failed = true;
    }
  }
  if (movie) {
    std::string error;
    const bool written = movie->Close(&error);
    gif.close();
    if (!written || !gif) {
      std::cerr << "quillenmarsh-headless: cannot write " << args.gif_path
                << (error.empty() ? "" : ": " + error) << "\n";
      output_failed = true;
    }
  }
  if (sound) {
    std::string error;
    if (!WriteWavFile(wav, args.wav_path, *sound, std::max(result.time, host.SoundEnd()),
                  &error)) {
      std::cerr << "quillenmarsh-headless: " << error << "\n";
      output_failed = true;
    }
  }

  if (result.ended) {
    std::cout << "ended at " << FixedSeconds(result.time) << " status " << result.status << "\n";
  } else {
    std::cout << "stopped at " << FixedSeconds(result.replay_stopped ? result.time : until) << "\n";
  }
  bool replay_reached = true;
  if (player) {
    replay_reached = ReachedRecordedEnd(*player, result);
    std::cout << ReplayEndLine(replay_reached, result.score) << "\n";
  }
  std::cout.flush();
  if (output_failed) return kExitOutputFailed;
  if (!replay_reached) return kExitReplayLeftItsCourse;
  return result.ended ? result.status : kExitStopped;
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) { return qm::Main(argc, argv); }
