// A whole headless run with one game on difficulty 5: the title picture, the speed
// calibration, the menus, the game, its game over, a name for the record and "n".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless_host.h"
#include "tests/support/temp_dir.h"
#include "platform/run/run_end.h"

namespace {

qm::HeadlessOptions OptionsIn(const std::string& directory) {
  qm::HeadlessOptions options;
  options.directory = directory;
  options.data_directories = {std::string(QM_SOURCE_DIR) + "/assets"};
  options.keys = {{0.1, " "}, {3, "1"}, {4, "5"}};
  options.until = 600;
  return options;
}

// The game's length follows from the seed, which follows from the start time: one run
// that stops in the wait after the game-over tune tells when the tune began.
double TuneStart(const std::string& directory) {
  qm::HeadlessHost host(OptionsIn(directory));
  qm::RunToEnd(host, {});
  for (const qm::Tone& tone : host.Tones()) {
    if (tone.frequency > 0) return tone.start;
  }
  return -1;
}

void BM_WholeGameLevel5(benchmark::State& state) {
  const qm::TempDir dir("qm-game-bench");
  const std::string& directory = dir.Path();
  const double tune = TuneStart(directory);
  if (tune < 0) {
    state.SkipWithError("the game never ended");
    return;
  }
  qm::HeadlessOptions options = OptionsIn(directory);
  for (auto [after, key] : {std::pair{2.0, "x"}, {4.0, "Q"}, {4.5, "\r"}, {7.0, "x"}, {9.0, "n"}}) {
    options.keys.push_back(qm::ScriptedKey{tune + after, key});
  }
  const std::string record = directory + "/BrickDat.brk";

  double virtual_seconds = 0;
  for (auto _ : state) {
    // Every run beats an empty record and is asked for the name.
    state.PauseTiming();
    std::filesystem::remove(record);
    state.ResumeTiming();
    qm::HeadlessHost host(options);
    const qm::RunEnd result = qm::RunToEnd(host, {});
    if (!result.ended || result.status != 0 || !std::filesystem::exists(record)) {
      state.SkipWithError("the run did not end with \"n\" after a new record");
      break;
    }
    virtual_seconds = result.time;
  }
  state.counters["virtual_s"] = virtual_seconds;
}
BENCHMARK(BM_WholeGameLevel5)->Unit(benchmark::kMillisecond);

}  // namespace
