// The in-process run behind the scenario tests: the same host and the same start as the
// runner binary, with the shots and the trace kept in memory.
#include "tests/support/run_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "platform/headless/headless_host.h"
#include "platform/kit/replay_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_schedule.h"

namespace qm {

std::string DataDirectory() {
  return std::filesystem::path(QM_RUNNER).parent_path().string();
}

namespace {

class PollByPollHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Zero whatever `most` is, so no poll is ever promised to be quiet.
  uint64_t QuietPolls(uint64_t most) override {
    (void)most;
    return 0;
  }
};

}  // namespace

// ADD_FAILURE marks the test failed but does not stop it, so an empty list is returned for the
// caller to go on with.
std::vector<ScriptedKey> ScriptKeys(const std::string& script) {
  std::string error;
  std::optional<std::vector<ScriptedKey>> keys = ParseKeyScript(script, &error);
  if (!keys) ADD_FAILURE() << "bad key script \"" << script << "\": " << error;
  return keys.value_or(std::vector<ScriptedKey>{});
}

// Fills in all the host's options, hangs the shots and outside actions on its clock, runs the
// program to its end, then collects what the host and the replay classes kept. A bad script or an
// unusable replay record returns early with an empty run.
ScriptRun RunScript(const ScriptOptions& options) {
  ScriptRun run;
  std::string error;
  std::optional<std::vector<ScriptedKey>> keys = ParseKeyScript(options.keys, &error);
  if (!keys) {
    ADD_FAILURE() << "bad key script \"" << options.keys << "\": " << error;
    return run;
  }

  // Declared before the host so that the fresh directory outlives it.
  std::unique_ptr<TempDir> own_directory;
  HeadlessOptions host_options;
  if (options.directory.empty()) {
    own_directory = std::make_unique<TempDir>();
    host_options.directory = own_directory->Path();
  } else {
    host_options.directory = options.directory;
  }
  host_options.start_time_of_day = options.start_time_of_day;
  host_options.keys = std::move(*keys);
  host_options.until = options.until;
  host_options.data_directories = {DataDirectory()};

  if (options.play != nullptr) {
    PaceByReplay(*options.play, host_options);
    // Comes after PaceByReplay so that no limit from the options can cut the replay short. The
    // record is prepared before the host is made.
    host_options.until = std::numeric_limits<double>::infinity();
    std::string why;
    if (!PrepareReplayRecord(host_options.directory, options.play->start, &why)) {
      ADD_FAILURE() << why;
      return run;
    }
  }

  const std::unique_ptr<HeadlessHost> own_host =
      options.poll_by_poll ? std::make_unique<PollByPollHost>(std::move(host_options))
                           : std::make_unique<HeadlessHost>(std::move(host_options));
  HeadlessHost& host = *own_host;
  host.OnTrace([&run](const std::string& line) { run.trace.push_back(line); });
  // Sized before the callbacks are set: each one writes its own index, so shots keep the order
  // asked for even when the times are not ascending.
  run.shots.resize(options.shots.size());
  std::vector<bool> taken(options.shots.size(), false);
  for (size_t i = 0; i < options.shots.size(); ++i) {
    host.ShotAt(options.shots[i], [&run, &taken, i](const FrameImage& image) {
      run.shots[i] = image;
      taken[i] = true;
    });
  }

  for (const Meanwhile& m : options.meanwhile) {
    // A shot serves as a timer here and its picture is ignored. Unlike the shots asked for, a time
    // that is not reached fails nothing.
    host.ShotAt(m.time, [act = m.act](const FrameImage&) { act(); });
  }

  // `tap` points into one of these, so both must live until RunToEnd returns. With both options
  // set, `play` wins and nothing is recorded; with neither, `tap` stays null.
  std::optional<ReplayRecorder> recorder;
  std::optional<ReplayPlayer> player;
  InputTap* tap = nullptr;
  if (options.play != nullptr) {
    tap = &player.emplace(*options.play, host);
  } else if (options.record) {
    tap = &recorder.emplace(StartHere(host));
  }
  run.result = RunToEnd(host, {}, tap);
  if (player) {
    // A status is passed on only when the program ended by itself; a run that was cut off gives
    // nullopt instead.
    run.replay_reached = player->ReachedRecordedEnd(
        run.result.ended ? std::optional<int>(run.result.status) : std::nullopt,
        run.result.replay_at_end, run.result.score);
  }
  if (recorder) {
    run.replay = recorder->Finish(
        run.result.ended ? std::optional<int>(run.result.status) : std::nullopt,
        run.result.score, run.result.time);
  }
  run.tones = host.Tones();
  run.stops = host.Stops();
  for (size_t i = 0; i < options.shots.size(); ++i) {
    if (!taken[i]) {
      // The missed shot's slot keeps an empty FrameImage, and the rest of the run is still
      // returned.
      ADD_FAILURE() << "no shot at " << options.shots[i] << " s: the run was over at "
                    << run.result.time << " s";
    }
  }
  return run;
}

// Plays the whole script just to learn this time, which a test can then hand to NameTheBestScore
// to build the keys of a second run.
double GameOverTuneStart(const ScriptOptions& options) {
  const std::optional<double> start = FirstTuneStart(RunScript(options).tones);
  if (!start) ADD_FAILURE() << "the game of \"" << options.keys << "\" never ended";
  return start.value_or(0.0);
}

std::vector<std::string> TraceEvents(const std::vector<std::string>& trace,
                                     std::string_view kind) {
  std::vector<std::string> lines;
  for (const std::string& line : trace) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string_view rest = std::string_view(line).substr(space + 1);
    // The kind is the second word of a line and must match whole: "end" finds "1.5 end 0" but not
    // "1.5 ending".
    if (rest.substr(0, kind.size()) == kind &&
        (rest.size() == kind.size() || rest[kind.size()] == ' ')) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace qm
