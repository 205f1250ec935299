// Screenshots as PNG files, written with zlib alone: 8-bit indexed, whose pixel values stay
// palette indices so that a test can read back exactly which colour numbers the screen
// held, and 8-bit RGB for a picture scaled smoothly, whose colours are blends. The bytes
// are the ones libpng writes by default (its filters, its compression, its chunks), so a
// shot is the same file it always was, and the window game maps no PNG library at all.
#include "platform/kit/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace {

// The compressed stream goes out in chunks of this much, as libpng's buffer holds it.
constexpr size_t kChunkData = 8192;
constexpr int kWholeWindow = 15;

void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void PutChunk(std::string& out, const char* type, const uint8_t* data, size_t length) {
  PutBig32(out, static_cast<uint32_t>(length));
  const size_t from = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), length);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + from),
                          static_cast<uInt>(length + 4));
  PutBig32(out, static_cast<uint32_t>(crc));
}

// A filtered byte's weight when rows' filters are chosen: its distance from 0 as a signed
// byte.
size_t Weight(uint8_t v) { return v < 128 ? v : 256u - v; }

uint8_t Paeth(int a, int b, int c) {
  const int p = b - c, q = a - c;
  const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row `row` (`length` bytes) under filter `type` against the row above, `prior`, into
// `out` after its filter byte; gives the sum of the filtered bytes' weights.
size_t Filter(int type, const uint8_t* row, const uint8_t* prior, size_t length, size_t bpp,
              uint8_t* out) {
  out[0] = static_cast<uint8_t>(type);
  size_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const int left = i >= bpp ? row[i - bpp] : 0;
    const int up = prior[i];
    const int corner = i >= bpp ? prior[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = left; break;
      case 2: predicted = up; break;
      case 3: predicted = (left + up) >> 1; break;
      case 4: predicted = Paeth(left, up, corner); break;
      default: break;
    }
    const auto v = static_cast<uint8_t>(row[i] - predicted);
    out[i + 1] = v;
    sum += Weight(v);
  }
  return sum;
}

// The smallest window that holds a small picture's data, as libpng asks zlib for.
int WindowBits(size_t data_size) {
  int bits = kWholeWindow;
  if (data_size <= 16384) {
    size_t half = size_t{1} << (bits - 1);
    while (data_size + 262 <= half) {
      half >>= 1;
      --bits;
    }
  }
  return bits;
}

// libpng writes the stream's first byte for the smallest window the data needs, which
// for a small picture is smaller than the one zlib was given.
void NarrowTheWindow(std::string& stream, size_t data_size) {
  if (data_size > 16384 || stream.size() < 2) return;
  auto cmf = static_cast<unsigned>(static_cast<uint8_t>(stream[0]));
  unsigned info = cmf >> 4;
  size_t half = size_t{1} << (info + 7);
  if (data_size > half) return;
  do {
    half >>= 1;
    --info;
  } while (info > 0 && data_size <= half);
  cmf = (cmf & 0x0F) | (info << 4);
  unsigned flags = static_cast<uint8_t>(stream[1]) & 0xE0u;
  flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
  stream[0] = static_cast<char>(cmf);
  stream[1] = static_cast<char>(flags);
}

// The image data compressed into IDAT chunks of `file`, a row at a time as libpng does,
// so that a shot of the window's 1600x1200 picture takes two rows and zlib's tables, not
// another copy of itself. Indexed rows go unfiltered; an RGB row goes under the filter
// whose bytes weigh least, the first of equals, the first row's above taken as zeros.
bool PutImageData(std::string& file, std::span<const uint8_t> pixels, size_t row_bytes,
                  size_t height, size_t bpp, bool filtered) {
  const size_t data_size = (row_bytes + 1) * height;
  z_stream z{};
  const int bits = std::max(WindowBits(data_size), 9);
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8,
                   filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  std::string chunk(kChunkData, '\0');
  bool first_chunk = true;
  auto put = [&](size_t length) {
    chunk.resize(length);
    if (first_chunk) NarrowTheWindow(chunk, data_size);
    first_chunk = false;
    PutChunk(file, "IDAT", reinterpret_cast<const uint8_t*>(chunk.data()), length);
    chunk.assign(kChunkData, '\0');
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(kChunkData);
  };
  z.next_out = reinterpret_cast<Bytef*>(chunk.data());
  z.avail_out = static_cast<uInt>(kChunkData);
  const std::vector<uint8_t> zeros(row_bytes, 0);
  std::vector<uint8_t> best(row_bytes + 1), trial(row_bytes + 1);
  bool fine = true;
  for (size_t y = 0; y < height && fine; ++y) {
    const uint8_t* row = &pixels[y * row_bytes];
    const uint8_t* prior = y == 0 ? zeros.data() : &pixels[(y - 1) * row_bytes];
    size_t least = Filter(0, row, prior, row_bytes, bpp, best.data());
    for (int type = 1; filtered && type <= 4; ++type) {
      const size_t sum = Filter(type, row, prior, row_bytes, bpp, trial.data());
      if (sum < least) {
        least = sum;
        best.swap(trial);
      }
    }
    z.next_in = best.data();
    z.avail_in = static_cast<uInt>(best.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      const int result = deflate(&z, flush);
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_BUF_ERROR) {
        fine = false;
        break;
      }
      if (z.avail_out == 0) {
        put(kChunkData);
      } else if (flush == Z_NO_FLUSH && z.avail_in == 0) {
        break;
      } else if (result == Z_BUF_ERROR) {
        fine = false;  // no way on, with room to write
        break;
      }
    }
  }
  if (fine && z.avail_out < kChunkData) put(kChunkData - z.avail_out);
  deflateEnd(&z);
  return fine;
}

// `pixels` holds `height` rows of `width` times `bytes_per_pixel` bytes.
bool WritePng(const std::string& path, int width, int height, int bytes_per_pixel,
              std::span<const uint8_t> pixels, const Palette* palette, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = path + ": " + reason;
    return false;
  };
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(bytes_per_pixel);
  if (width <= 0 || height <= 0 || pixels.size() != row_bytes * static_cast<size_t>(height)) {
    return fail("no picture of that size");
  }
  std::string file("\x89PNG\r\n\x1a\n", 8);
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;                           // bits a sample
  header[9] = palette != nullptr ? 3 : 2;  // indexed colour, or RGB
  PutChunk(file, "IHDR", header, sizeof header);
  if (palette != nullptr) {
    uint8_t colours[256 * 3];
    for (size_t i = 0; i < 256; ++i) {
      colours[3 * i] = To8Bit((*palette)[i].r);
      colours[3 * i + 1] = To8Bit((*palette)[i].g);
      colours[3 * i + 2] = To8Bit((*palette)[i].b);
    }
    PutChunk(file, "PLTE", colours, sizeof colours);
  }
  if (!PutImageData(file, pixels, row_bytes, static_cast<size_t>(height),
                    static_cast<size_t>(bytes_per_pixel), palette == nullptr)) {
    return fail("zlib could not compress it");
  }
  PutChunk(file, "IEND", nullptr, 0);

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return fail(std::strerror(errno));
  std::string reason;
  if (std::fwrite(file.data(), 1, file.size(), out) != file.size()) reason = std::strerror(errno);
  if (std::fflush(out) != 0 && reason.empty()) reason = std::strerror(errno);
  if (std::fclose(out) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty()) return true;
  return fail(reason);
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const FrameImage& image, std::string* error) {
  return WriteIndexedPng(path, image.width, image.height, image.pixels, image.palette, error);
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     std::span<const uint8_t> pixels, const Palette& palette,
                     std::string* error) {
  return WritePng(path, width, height, 1, pixels, &palette, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 std::string* error) {
  return WritePng(path, width, height, 3, rgb, nullptr, error);
}

}  // namespace qm
