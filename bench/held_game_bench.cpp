// What a game costs while it is played on: one game held alive with the cheat moves, the
// ball riding the bottom of the box, measured in CPU time for each second of virtual time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/soak_player.h"
#include "bench/thread_cpu_time.h"
#include "platform/headless/headless_host.h"
#include "platform/run/run_end.h"
#include "tests/support/temp_dir.h"

namespace {

// Virtual seconds of the game measured, from the first whole second after it began.
constexpr double kHold = 120;

void BM_HeldGame(benchmark::State& state) {
  const qm::TempDir directory("qm-held-bench");
  double cpu_seconds = 0;
  double virtual_seconds = 0;
  for (auto _ : state) {
    qm::HeadlessOptions options;
    options.directory = directory.Path();
    options.data_directories = {std::string(QM_SOURCE_DIR) + "/assets"};
    options.until = kHold + 600;  // the start-up, the menus and the game over besides
    qm::SoakPlayer player(options, qm::SoakPlan{.games = 1, .cheat = true, .hold = kHold + 2});
    double cpu_from = -1, virtual_from = 0;
    bool measured = false;
    player.Every(1, [&](double now) {
      if (player.GamesStarted() == 0 || measured) return;
      const double in_game = now - player.GameStartTime();
      if (cpu_from < 0 && in_game >= 1) {
        cpu_from = qm::ThreadCpuSeconds();
        virtual_from = now;
      } else if (cpu_from >= 0 && now - virtual_from >= kHold) {
        cpu_seconds += qm::ThreadCpuSeconds() - cpu_from;
        virtual_seconds += now - virtual_from;
        measured = true;
      }
    });
    const qm::RunEnd result = qm::RunToEnd(player, {});
    if (!result.ended || !measured) {
      state.SkipWithError("the game was not held for the whole time");
      return;
    }
  }
  state.counters["cpu_ms_per_virtual_s"] = 1000 * cpu_seconds / virtual_seconds;
}
BENCHMARK(BM_HeldGame)->Unit(benchmark::kMillisecond);

}  // namespace
