// How fast the title picture comes up: the game's own decoder, from the file into the
// frame buffer, against giflib's DGifSlurp reading the same picture from memory.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/picture_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kPicture = std::string(QM_SOURCE_DIR) + "/assets/Bricks.efx";

void BM_LoadTitlePicture(benchmark::State& state) {
  // The picture is read where the game reads it, from its working directory.
  const qm::TempDir directory("qm-picture-bench");
  std::filesystem::copy_file(kPicture, directory.File("Bricks.efx"));
  qm::HeadlessOptions options;
  options.directory = directory.Path();
  qm::HeadlessHost host(options);
  qm::Platform pc(host);
  for (auto _ : state) {
    qm::LoadTitlePicture(pc, "Bricks.efx");
    benchmark::DoNotOptimize(pc.screen.FrameBuffer().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadTitlePicture);

void BM_GiflibSlurp(benchmark::State& state) {
  const std::string bytes = qm::ReadWholeFile(kPicture);
  if (bytes.empty()) throw std::runtime_error("cannot read " + kPicture);
  for (auto _ : state) {
    qm::picture_test::GiflibReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, qm::picture_test::GiflibRead, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib could not read the picture");
      if (gif != nullptr) DGifCloseFile(gif, &error);
      return;
    }
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
}
BENCHMARK(BM_GiflibSlurp);

}  // namespace
