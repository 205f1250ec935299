// Picture files for the tests (and the benchmark) of the title picture: GIFs written and
// read back by giflib (the independent reader), a byte-by-byte file builder and an LZW
// code packer for streams no encoder would write, and the screen the rules expect.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::picture_test {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

// One image as it shows: rows top first, `width` palette indices each.
struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;
};

struct GifExtension {
  int label = 0;
  std::vector<std::string> blocks;
};

struct GifFile {
  std::vector<Rgb8> colours;  // a power of two from 2 to 256 entries
  int background = 0;
  int screen_width = 320, screen_height = 200;
  std::vector<GifExtension> extensions;  // before the first image
  std::vector<GifImage> images;
  bool gif89 = true;  // GIF89a; false: the signature giflib picks, GIF87a with no extension
};

// The rows of an image in the order its data holds them.
inline std::vector<int> StreamRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr std::array<int, 4> kStart = {0, 4, 2, 1};
  constexpr std::array<int, 4> kStep = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

inline int GiflibWrite(::GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<size_t>(count));
  return count;
}

// The file giflib's encoder writes for `file`.
inline std::string EncodeGif(const GifFile& file) {
  std::string out;
  int error = 0;
  ::GifFileType* gif = EGifOpen(&out, GiflibWrite, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  if (file.gif89) EGifSetGifVersion(gif, true);
  std::vector<GifColorType> entries;
  for (const Rgb8& c : file.colours) entries.push_back({c.r, c.g, c.b});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif, file.screen_width, file.screen_height, 8, file.background,
                              map) == GIF_OK;
  for (const GifExtension& extension : file.extensions) {
    ok = ok && EGifPutExtensionLeader(gif, extension.label) == GIF_OK;
    for (const std::string& block : extension.blocks) {
      ok = ok && EGifPutExtensionBlock(gif, static_cast<int>(block.size()), block.data()) ==
                     GIF_OK;
    }
    ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const GifImage& image : file.images) {
    ok = ok && EGifPutImageDesc(gif, image.left, image.top, image.width, image.height,
                                image.interlaced, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(image.width));
    for (int y : StreamRowOrder(image.height, image.interlaced)) {
      std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width,
                  image.width, row.begin());
      ok = ok && EGifPutLine(gif, row.data(), image.width) == GIF_OK;
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib failed");
  return out;
}

// giflib reading a file from memory: DGifOpen(&reader, GiflibRead, &error).
struct GiflibReader {
  const std::string* bytes;
  size_t position = 0;
};

inline int GiflibRead(::GifFileType* gif, GifByteType* into, int count) {
  auto* reader = static_cast<GiflibReader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), reader->bytes->size() - reader->position);
  std::memcpy(into, reader->bytes->data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// The first image as giflib decodes it (rows in their places, interlace undone).
inline GifImage DecodeWithGiflib(const std::string& bytes) {
  GiflibReader reader{&bytes};
  int error = 0;
  ::GifFileType* gif = DGifOpen(&reader, GiflibRead, &error);
  if (gif == nullptr) throw std::runtime_error("DGifOpen failed");
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("DGifSlurp failed");
  }
  const SavedImage& saved = gif->SavedImages[0];
  GifImage image;
  // The file holds the place as 16-bit words; the game takes them signed.
  image.left = static_cast<int16_t>(saved.ImageDesc.Left);
  image.top = static_cast<int16_t>(saved.ImageDesc.Top);
  image.width = saved.ImageDesc.Width;
  image.height = saved.ImageDesc.Height;
  image.interlaced = saved.ImageDesc.Interlace;
  image.pixels.assign(saved.RasterBits,
                      saved.RasterBits + static_cast<size_t>(image.width) * image.height);
  DGifCloseFile(gif, &error);
  return image;
}

using Frame = std::array<uint8_t, 320 * 200>;

// What the screen shows once the game has drawn `image` over the background: columns
// off either side are dropped, rows above the top are dropped, and the first row (in data
// order) that lands below row 199 ends the picture.
inline Frame PlaceImage(const GifImage& image, int background) {
  Frame frame;
  frame.fill(static_cast<uint8_t>(background));
  for (int y : StreamRowOrder(image.height, image.interlaced)) {
    const int row = image.top + y;
    if (row > 199) break;
    if (row < 0) continue;
    for (int i = 0; i < image.width; ++i) {
      const int column = image.left + i;
      if (column < 0 || column >= 320) continue;
      frame[static_cast<size_t>(row) * 320 + column] =
          image.pixels[static_cast<size_t>(y) * image.width + i];
    }
  }
  return frame;
}

// Packs LZW codes least significant bit first, keeping the code width the way a GIF
// decoder does, and tracks how many pixels the codes stand for.
class CodePacker {
 public:
  explicit CodePacker(int min_code_size)
      : clear_(1 << min_code_size),
        first_free_(clear_ + 2),
        start_size_(min_code_size + 1),
        next_free_(first_free_),
        size_(start_size_),
        lengths_(4096, 1) {}

  int ClearCodeValue() const { return clear_; }
  int EndCodeValue() const { return clear_ + 1; }
  int NextFree() const { return next_free_; }
  int Width() const { return size_; }
  int64_t Pixels() const { return pixels_; }

  CodePacker& Clear() {
    Put(clear_);
    next_free_ = first_free_;
    size_ = start_size_;
    after_clear_ = true;
    return *this;
  }
  CodePacker& End() {
    Put(clear_ + 1);
    return *this;
  }
  // A code that stands for pixels: a root, a slot in the table, or the slot being made.
  CodePacker& Code(int code) {
    Put(code);
    const int length = code < first_free_ ? 1
                       : code == next_free_ ? lengths_[static_cast<size_t>(last_)] + 1
                                            : lengths_[static_cast<size_t>(code)];
    pixels_ += length;
    if (!after_clear_ && next_free_ < 4096) {
      lengths_[static_cast<size_t>(next_free_)] = lengths_[static_cast<size_t>(last_)] + 1;
      ++next_free_;
      if (next_free_ > (1 << size_) - 1 && size_ < 12) ++size_;
    }
    after_clear_ = false;
    last_ = code;
    return *this;
  }
  // Any value at the present width, for damaged streams.
  CodePacker& Raw(int value, int width) {
    for (int bit = 0; bit < width; ++bit) {
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << bit_));
      bit_ = (bit_ + 1) % 8;
    }
    return *this;
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  void Put(int code) { Raw(code, size_); }

  int clear_, first_free_, start_size_;
  int next_free_, size_;
  bool after_clear_ = false;
  int last_ = 0;
  std::vector<int> lengths_;
  int64_t pixels_ = 0;
  int bit_ = 0;
  std::string bytes_;
};

// Cuts a code stream into data sub-blocks of `block` bytes; `terminate` adds the size
// byte 0 that ends the data.
inline std::string SubBlocks(const std::string& data, size_t block = 255,
                             bool terminate = true) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += block) {
    const size_t n = std::min(block, data.size() - at);
    out += static_cast<char>(n);
    out += data.substr(at, n);
  }
  if (terminate) out += '\0';
  return out;
}

// A file built field by field, for headers no encoder would write.
class FileBuilder {
 public:
  FileBuilder& Bytes(const std::string& bytes) {
    out_ += bytes;
    return *this;
  }
  FileBuilder& Byte(int value) {
    out_ += static_cast<char>(value);
    return *this;
  }
  FileBuilder& Word(int value) {
    return Byte(value & 0xFF).Byte((value >> 8) & 0xFF);
  }
  // Signature, a 320x200 logical screen, packed byte, background and aspect byte.
  FileBuilder& Screen(int packed, int background = 0, int aspect = 0) {
    return Bytes("GIF89a").Word(320).Word(200).Byte(packed).Byte(background).Byte(aspect);
  }
  FileBuilder& Colours(int count) {
    for (int i = 0; i < count; ++i) Byte(i).Byte(255 - i).Byte(i / 2);
    return *this;
  }
  FileBuilder& Image(int left, int top, int width, int height, int packed, int min_code) {
    return Byte(0x2C).Word(left).Word(top).Word(width).Word(height).Byte(packed).Byte(min_code);
  }
  const std::string& Build() const { return out_; }

 private:
  std::string out_;
};

}  // namespace qm::picture_test
