// The independent reader of our shots: libpng's simplified API would expand the palette,
// so the rows and the PLTE are read as they stand.
#include "tests/support/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/screen.h"

namespace qm {
namespace {

// Frees libpng's structures on every return, including the early ones where `info`, or both
// pointers, are still null.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Scales 0..255 to 0..63, with the 127 rounding to the nearest step: 255 gives 63, and 130 gives
// (8190 + 127) / 255 = 32.
uint8_t To6Bit(uint8_t v8) { return static_cast<uint8_t>((v8 * 63 + 127) / 255); }

}  // namespace

// Checks the header and palette first and copies pixels last, so a picture is returned only when
// the whole file was read. Each failure goes through `fail`, which puts the path before the reason
// and accepts a null `error`.
std::optional<IndexedPicture> ReadIndexedPngOfAnySize(const std::string& path,
                                                      std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<IndexedPicture> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  // Declared before `reader`, so the file is closed only after libpng's structures, which read
  // from it, are gone.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return fail("cannot open");

  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!reader.png) return fail("no memory for libpng");
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return fail("no memory for libpng");

  IndexedPicture picture;
  std::vector<png_bytep> rows;
  // libpng reports a broken file by jumping back here; nothing with a destructor is
  // made between the setjmp and the reads.
  if (setjmp(png_jmpbuf(reader.png))) return fail("not a readable PNG");
  png_init_io(reader.png, file.get());
  png_read_info(reader.png, reader.info);
  picture.width = static_cast<int>(png_get_image_width(reader.png, reader.info));
  picture.height = static_cast<int>(png_get_image_height(reader.png, reader.info));
  // With 8 bits a pixel and no interlace, a row is exactly `width` bytes of palette indices, so
  // the rows can be read straight into `pixels` with no conversion set up.
  if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(reader.png, reader.info) != 8 ||
      png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE) {
    return fail("not 8-bit indexed");
  }
  png_colorp palette = nullptr;
  int entries = 0;
  // The loop below reads 256 entries without looking at `entries`, so a shorter palette has to be
  // refused here. The array belongs to libpng and is copied out before `reader` goes.
  if (png_get_PLTE(reader.png, reader.info, &palette, &entries) != PNG_INFO_PLTE ||
      entries != 256) {
    return fail("the palette does not have 256 entries");
  }
  for (int i = 0; i < 256; ++i) {
    picture.palette[i] = Rgb6{To6Bit(palette[i].red), To6Bit(palette[i].green),
                              To6Bit(palette[i].blue)};
  }
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  rows.resize(static_cast<size_t>(picture.height));
  // These pointers lead into `picture.pixels`, which must not be resized again until the rows are
  // read.
  for (size_t y = 0; y < rows.size(); ++y) {
    rows[y] = &picture.pixels[y * static_cast<size_t>(picture.width)];
  }
  png_read_image(reader.png, rows.data());
  // Reads on to the end of the PNG, so a file cut off after its pixels fails too, through the jump
  // above.
  png_read_end(reader.png, nullptr);
  return picture;
}

// Here libpng's simplified API fits, since the colours are wanted and not the indices; it converts
// whatever kind of PNG it finds.
std::optional<RgbImage> ReadRgbPng(const std::string& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = path + ": " + image.message;
    return std::nullopt;
  }
  // Must be set before PNG_IMAGE_SIZE, which depends on it: 320x200 takes 320 * 200 * 3 = 192000
  // bytes. The row stride of 0 given below means rows without padding, as RgbImage::At expects.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    if (error) *error = path + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

std::optional<FrameImage> ReadIndexedPng(const std::string& path, std::string* error) {
  std::optional<IndexedPicture> picture = ReadIndexedPngOfAnySize(path, error);
  if (!picture) return std::nullopt;
  // The size alone tells the two rasters apart, and both sides must match: 320x400 is neither.
  const bool graphics = picture->width == kScreenWidth && picture->height == kScreenHeight;
  const bool text = picture->width == kTextRasterWidth && picture->height == kTextRasterHeight;
  if (!graphics && !text) {
    if (error) *error = path + ": neither 320x200 nor 360x400";
    return std::nullopt;
  }
  FrameImage image;
  image.width = picture->width;
  image.height = picture->height;
  image.pixels = std::move(picture->pixels);
  image.palette = picture->palette;
  return image;
}

}  // namespace qm
