// The work of one frame of a game on difficulty 5 without its pacing wait: the labels,
// the poll, the score, ten bricks and the ball, averaged over whole games played on.
#include <benchmark/benchmark.h>

#include "app/menus.h"
#include "bench/thread_cpu_time.h"
#include "game/frame_loop.h"
#include "game/sprites.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace {

// The virtual-time host's waits already return at once. Millions of frames would leave
// millions of tones in its list, though, so this one only lets them pass.
class NoToneListHost : public qm::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void ToneScheduled(const qm::Tone& tone) override { (void)tone; }
};

void BM_Frame(benchmark::State& state) {
  qm::HeadlessOptions options;
  options.until = 1e12;  // a frame's tone moves virtual time on by 27 ms
  NoToneListHost host(options);
  qm::Platform pc(host);
  qm::Session session;
  session.SpeedFactor = 0.4998843f;  // what the calibration gives around midday
  qm::GameState game;
  qm::ApplyDifficulty('5', game.Settings);
  const qm::GameSettings settings = game.Settings;
  pc.random.SeedRandom(43200);
  qm::GameSprites sprites = qm::SetUpGame(pc, session, game);

  int64_t games = 1;
  // The CPU and virtual time of the frames, without those of the set-ups between games.
  double cpu_seconds = 0, virtual_seconds = 0;
  double cpu_from = qm::ThreadCpuSeconds(), virtual_from = host.Now();
  for (auto _ : state) {
    if (!qm::RunFrame(pc, session, game, sprites)) {
      // A new game as "y" and the menus would start it, left out of the figure.
      state.PauseTiming();
      cpu_seconds += qm::ThreadCpuSeconds() - cpu_from;
      virtual_seconds += host.Now() - virtual_from;
      session.Sprites.Rewind();
      game = qm::GameState{};
      game.Settings = settings;
      sprites = qm::SetUpGame(pc, session, game);
      ++games;
      cpu_from = qm::ThreadCpuSeconds();
      virtual_from = host.Now();
      state.ResumeTiming();
    }
  }
  cpu_seconds += qm::ThreadCpuSeconds() - cpu_from;
  virtual_seconds += host.Now() - virtual_from;
  state.counters["cpu_ms_per_virtual_s"] = 1000 * cpu_seconds / virtual_seconds;
  state.counters["frames_a_game"] =
      static_cast<double>(state.iterations()) / static_cast<double>(games);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
