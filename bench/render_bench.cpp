// The picture of one screen, as every host makes it whenever a pixel, a cell or the blink
// changed: the text screen's 360x400 dots drawn cell by cell from the 8x16 font, against
// the graphics screen's 320x200, which is the frame buffer as it stands.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/kit/frame_image.h"
#include "platform/screen.h"

namespace {

// Every cell written, in colours that change along the rows, some of them blinking.
qm::Screen FullTextScreen() {
  qm::Screen screen;
  for (int row = 1; row <= 24; ++row) {
    screen.MoveCursor(static_cast<float>(row), 1);
    screen.SetTextColour(static_cast<float>(1 + row % 31));
    screen.SetTextBackground(static_cast<float>(row % 8));
    std::string line;
    for (int column = 0; column < 39; ++column) {
      line += static_cast<char>(33 + (row * 40 + column) % 200);
    }
    screen.WriteText(line);
  }
  return screen;
}

qm::Screen GameScreen() {
  qm::Screen screen;
  screen.SetScreenMode(qm::ScreenMode::Graphics);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      screen.SetPixel(static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>((x ^ y) & 15));
    }
  }
  return screen;
}

void Render(benchmark::State& state, const qm::Screen& screen) {
  qm::FrameImage image;
  bool blink_on = true;
  for (auto _ : state) {
    qm::RenderFrame(screen, image, blink_on);
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
    blink_on = !blink_on;
  }
  state.counters["dots"] = static_cast<double>(image.pixels.size());
}

void BM_RenderTextScreen(benchmark::State& state) { Render(state, FullTextScreen()); }
void BM_RenderGraphicsScreen(benchmark::State& state) { Render(state, GameScreen()); }

BENCHMARK(BM_RenderTextScreen);
BENCHMARK(BM_RenderGraphicsScreen);

}  // namespace
