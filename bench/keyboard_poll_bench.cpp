// What one keyboard poll costs on the virtual-time host, as the calibration and the
// frame loop make it: the program has just drawn, so the poll is a busy one.
#include <benchmark/benchmark.h>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace {

// Each poll moves virtual time on by 10 us; this much lasts for any run.
constexpr double kForever = 1e12;

qm::HeadlessOptions Forever() {
  qm::HeadlessOptions options;
  options.until = kForever;
  return options;
}

// The calibration's pixel, then `after`: one loop for both figures, so that the pixel
// taken out of the poll's figure is the very one measured with it.
template <typename After>
void DrawingPixels(benchmark::State& state, After after) {
  qm::HeadlessHost host(Forever());
  qm::Platform pc(host);
  pc.screen.SetScreenMode(qm::ScreenMode::Graphics);
  float i = 0;
  for (auto _ : state) {
    pc.screen.SetPixel(i / 320, 11, i);
    i = i < 100000 ? i + 1 : 0;
    after(pc);
  }
}

// The calibration's pixel write alone, to take out of the figure below.
void BM_CalibrationPixel(benchmark::State& state) {
  DrawingPixels(state, [](qm::Platform&) { benchmark::ClobberMemory(); });
}
BENCHMARK(BM_CalibrationPixel);

// A pixel and a poll: two empty polls with nothing drawn between them would be a wait
// for a key, and the headless host would jump to the end of time.
void BM_KeyboardPoll(benchmark::State& state) {
  DrawingPixels(state, [](qm::Platform& pc) { benchmark::DoNotOptimize(pc.keyboard.PollKey()); });
}
BENCHMARK(BM_KeyboardPoll);

}  // namespace
