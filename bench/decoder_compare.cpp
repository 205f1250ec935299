// qm_decoder_compare: the title picture decoder against giflib's DGifSlurp, stb_image
// and a plain LZW decoder of our own (the floor), on the same pictures in one run. Each
// decode starts from the same file on the disk, as the game's does, so that opening and
// reading it costs every decoder alike. The decoders take turns, batch by batch, so that
// a machine busy with other work slows them alike; the ratios are taken within each round
// and their median is printed.
#include <fcntl.h>
#include <gif_lib.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/lzw_floor.h"
#include "bench/thread_cpu_time.h"
#include "tests/support/picture_test_files.h"
#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using picture_test::GifFile;
using picture_test::GifImage;
using picture_test::Rgb8;

constexpr int kRounds = 21;
// Each decoder decodes a picture this long in one batch, in thread CPU time.
constexpr double kBatchSeconds = 0.004;

struct Picture {
  std::string name;
  std::string bytes;
  // The goals are for the pictures of the corpus; the one-pixel picture only shows what
  // any picture costs besides its decoding.
  bool in_corpus = true;
};

std::string Encode(int colours, GifImage image) {
  GifFile file;
  for (int i = 0; i < colours; ++i) {
    file.colours.push_back(Rgb8{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i * 37)});
  }
  // stb_image gives the whole logical screen, so it is the image's size.
  file.screen_width = image.width;
  file.screen_height = image.height;
  file.images.push_back(std::move(image));
  return picture_test::EncodeGif(file);
}

GifImage FullScreen(bool interlaced, const std::function<uint8_t(int x, int y)>& pixel) {
  GifImage image{0, 0, kScreenWidth, kScreenHeight, interlaced, {}};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) image.pixels.push_back(pixel(x, y));
  }
  return image;
}

std::vector<Picture> BenchPictures() {
  uint32_t noise = 12345;
  const auto next = [&] {
    noise = noise * 1103515245u + 12345u;
    return static_cast<uint8_t>(noise >> 16);
  };
  std::vector<Picture> pictures;
  pictures.push_back({"flat", Encode(256, FullScreen(false, [](int, int) { return 42; }))});
  pictures.push_back({"gradient", Encode(256, FullScreen(false, [](int x, int y) {
                        return static_cast<uint8_t>((x * 2 + y) * 255 / 838);
                      }))});
  pictures.push_back({"noise", Encode(256, FullScreen(false, [&](int, int) { return next(); }))});
  // Bands and blocks with a speckle, as a drawn picture has, stored in four passes.
  pictures.push_back({"interlaced", Encode(64, FullScreen(true, [&](int x, int y) {
                        const uint8_t speckle = next();
                        return static_cast<uint8_t>(speckle < 20 ? speckle % 64
                                                                 : (x / 9 + (y / 6) * 5) % 64);
                      }))});
  pictures.push_back({"title", ReadWholeFile(std::string(QM_SOURCE_DIR) + "/assets/Bricks.efx")});
  pictures.push_back({"1x1", Encode(256, GifImage{0, 0, 1, 1, false, {7}}), false});
  return pictures;
}

// The pictures' files, one directory for them all.
class PictureFiles {
 public:
  explicit PictureFiles(const std::vector<Picture>& pictures) {
    for (const Picture& picture : pictures) {
      paths_.push_back(directory_.File(Name(picture)));
      WriteWholeFile(paths_.back(), picture.bytes);
    }
  }
  static std::string Name(const Picture& picture) { return picture.name + ".efx"; }
  const std::string& Directory() const { return directory_.Path(); }
  const std::string& Path(size_t picture) const { return paths_[picture]; }

 private:
  TempDir directory_{"qm-decoder-compare"};
  std::vector<std::string> paths_;
};

// What is timed of ours: the game's whole load of the title picture from its file in the
// working directory, with the palette through the DAC and the background fill.
class Ours {
 public:
  explicit Ours(const PictureFiles& files) : host_(Options(files)), pc_(host_) {}
  void Decode(const Picture& picture) { LoadTitlePicture(pc_, PictureFiles::Name(picture)); }
  const Screen& Shown() const { return pc_.screen; }

 private:
  static HeadlessOptions Options(const PictureFiles& files) {
    HeadlessOptions options;
    options.directory = files.Directory();
    return options;
  }
  HeadlessHost host_;
  Platform pc_;
};

// What is timed of giflib: its open of the file by name and its whole read of it, the
// raster left in its own memory.
void GiflibSlurp(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return;
  DGifSlurp(gif);
  DGifCloseFile(gif, &error);
}

// What is timed of stb_image: its load of the file by name into red, green, blue and alpha
// for each pixel, and the copy of those out of its memory.
std::vector<uint8_t> Stb(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
  std::vector<uint8_t> pixels;
  if (rgba != nullptr) {
    pixels.assign(rgba, rgba + 4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    stbi_image_free(rgba);
  }
  return pixels;
}

// What is timed of the floor: the file read whole into memory with the system's own calls
// (open, fstat, read, close), then decoded from there.
bool FloorFromFile(const std::string& path, LzwFloor& floor) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool read_whole = ::fstat(fd, &info) == 0;
  if (read_whole) {
    floor.file.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < floor.file.size()) {
      const ssize_t got = ::read(fd, floor.file.data() + done, floor.file.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    read_whole = done == floor.file.size();
  }
  ::close(fd);
  return read_whole && DecodeLzwFloor(floor.file, floor);
}

// Before anything is timed: all four read the same pixels from every picture's file.
bool SamePixels(const Picture& picture, const std::string& path, Ours& ours,
                LzwFloor& floor) {
  const GifImage image = picture_test::DecodeWithGiflib(picture.bytes);
  const std::vector<uint8_t>& raster = image.pixels;
  ours.Decode(picture);
  const auto& shown = ours.Shown().FrameBuffer();
  for (int y = 0; y < image.height; ++y) {
    if (!std::equal(raster.begin() + y * image.width, raster.begin() + (y + 1) * image.width,
                    shown.begin() + y * kScreenWidth)) {
      return false;
    }
  }
  const std::vector<uint8_t> rgba = Stb(path);
  const Palette& palette = ours.Shown().CurrentPalette();
  if (rgba.size() != 4 * raster.size()) return false;
  for (size_t i = 0; i < raster.size(); ++i) {
    const Rgb6 colour = palette[raster[i]];
    if (rgba[4 * i] / 4 != colour.r || rgba[4 * i + 1] / 4 != colour.g ||
        rgba[4 * i + 2] / 4 != colour.b) {
      return false;
    }
  }
  if (!FloorFromFile(path, floor)) return false;
  // The floor leaves the rows in the order of the data.
  const std::vector<int> rows = picture_test::StreamRowOrder(image.height, image.interlaced);
  const auto width = static_cast<ptrdiff_t>(image.width);
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto row = floor.pixels.begin() + static_cast<ptrdiff_t>(k) * width;
    if (!std::equal(row, row + width, raster.begin() + rows[k] * width)) return false;
  }
  return true;
}

enum Decoder { kOurs, kGiflib, kStb, kFloor, kDecoders };
constexpr std::array<const char*, kDecoders> kDecoderNames = {"ours", "giflib", "stb_image",
                                                              "floor"};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace
}  // namespace qm

int main() {
  using namespace qm;
  const std::vector<Picture> pictures = BenchPictures();
  const PictureFiles files(pictures);
  Ours ours(files);
  LzwFloor floor;
  for (size_t p = 0; p < pictures.size(); ++p) {
    if (!SamePixels(pictures[p], files.Path(p), ours, floor)) {
      std::printf("FAIL: the decoders read \"%s\" differently\n", pictures[p].name.c_str());
      return 1;
    }
  }
  const std::array<std::function<void(size_t)>, kDecoders> decode = {
      [&](size_t p) { ours.Decode(pictures[p]); },
      [&](size_t p) { GiflibSlurp(files.Path(p)); },
      [&](size_t p) { Stb(files.Path(p)); },
      [&](size_t p) { FloorFromFile(files.Path(p), floor); },
  };

  // How many decodes make a batch, from one warm-up pass of each.
  std::vector<std::array<int, kDecoders>> batch(pictures.size());
  for (size_t p = 0; p < pictures.size(); ++p) {
    for (int d = 0; d < kDecoders; ++d) {
      int n = 1;
      for (;;) {
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < n; ++i) decode[d](p);
        const double took = ThreadCpuSeconds() - start;
        if (took >= kBatchSeconds / 4 || n >= 1 << 20) {
          batch[p][d] = std::max(1, static_cast<int>(n * kBatchSeconds / std::max(took, 1e-9)));
          break;
        }
        n *= 2;
      }
    }
  }

  // seconds[p][d][round] for one decode.
  std::vector<std::array<std::vector<double>, kDecoders>> seconds(pictures.size());
  for (int round = 0; round < kRounds; ++round) {
    for (size_t p = 0; p < pictures.size(); ++p) {
      for (int k = 0; k < kDecoders; ++k) {
        // Each round starts with another decoder, so none always runs first.
        const int d = (k + round) % kDecoders;
        const int n = batch[p][d];
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < n; ++i) decode[d](p);
        seconds[p][d].push_back((ThreadCpuSeconds() - start) / n);
      }
    }
  }

  std::printf("Decoding each picture into 320x200 pixels, thread CPU time, median of %d "
              "interleaved rounds\n",
              kRounds);
  std::printf("Each decode starts from the same file on the disk. ours: the game's load of "
              "the title picture (open, read, palette into the DAC, background, decode onto "
              "the screen); giflib: DGifOpenFileName and DGifSlurp; stb_image: stbi_load and "
              "a copy of its pixels; floor: open, fstat, read, close, then a plain LZW "
              "decode from memory\n");
  std::printf("%-11s", "picture");
  for (const char* name : kDecoderNames) std::printf(" %11s", (std::string(name) + " us").c_str());
  std::printf(" %12s %12s %12s\n", "ours/giflib", "ours/stb", "ours/floor");
  double worst_giflib = 0, worst_floor = 0, title_giflib = 0;
  std::string worst_giflib_name, worst_floor_name;
  for (size_t p = 0; p < pictures.size(); ++p) {
    std::printf("%-11s", pictures[p].name.c_str());
    for (int d = 0; d < kDecoders; ++d) std::printf(" %11.1f", 1e6 * Median(seconds[p][d]));
    std::array<double, kDecoders> ratio{};
    for (int d = kGiflib; d < kDecoders; ++d) {
      std::vector<double> by_round;
      for (int r = 0; r < kRounds; ++r) by_round.push_back(seconds[p][kOurs][r] / seconds[p][d][r]);
      ratio[d] = Median(by_round);
    }
    std::printf(" %12.2f %12.2f %12.2f\n", ratio[kGiflib], ratio[kStb], ratio[kFloor]);
    if (!pictures[p].in_corpus) {
      std::printf("(1x1: one pixel with 256 colours, what any picture costs besides its "
                  "decoding: the file, and for ours the palette and the background)\n");
      continue;
    }
    if (ratio[kGiflib] > worst_giflib) {
      worst_giflib = ratio[kGiflib];
      worst_giflib_name = pictures[p].name;
    }
    if (ratio[kFloor] > worst_floor) {
      worst_floor = ratio[kFloor];
      worst_floor_name = pictures[p].name;
    }
    if (pictures[p].name == "title") title_giflib = ratio[kGiflib];
  }
  // The decoding alone against the floor's: each less what it took for the one-pixel
  // picture in the same round.
  const size_t one_pixel = pictures.size() - 1;
  double worst_decoding = 0;
  std::string worst_decoding_name;
  for (size_t p = 0; p < one_pixel; ++p) {
    std::vector<double> by_round;
    for (int r = 0; r < kRounds; ++r) {
      by_round.push_back((seconds[p][kOurs][r] - seconds[one_pixel][kOurs][r]) /
                         (seconds[p][kFloor][r] - seconds[one_pixel][kFloor][r]));
    }
    if (Median(by_round) > worst_decoding) {
      worst_decoding = Median(by_round);
      worst_decoding_name = pictures[p].name;
    }
  }
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("goal: the title in at most 0.50 of giflib's time: %.2f, %s\n", title_giflib,
              verdict(title_giflib <= 0.5));
  std::printf("goal: every picture in at most 0.80 of giflib's time: worst %.2f (%s), %s\n",
              worst_giflib, worst_giflib_name.c_str(), verdict(worst_giflib <= 0.8));
  std::printf("goal: every picture within 2.5 times the floor: worst %.2f (%s), %s\n",
              worst_floor, worst_floor_name.c_str(), verdict(worst_floor <= 2.5));
  std::printf("      the decoding alone (each less its 1x1 picture): worst %.2f (%s)\n",
              worst_decoding, worst_decoding_name.c_str());
  return 0;
}
