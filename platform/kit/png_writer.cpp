// Screenshots as 8-bit indexed PNG files through libpng: the pixel values stay palette
// indices, so a test can read back exactly which colour numbers the screen held. A picture
// scaled smoothly, whose colours are blends, goes out as 8-bit RGB.
#include "platform/kit/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qm {
namespace {

// libpng reports its errors through a longjmp; the message waits here until then.
struct PngFailure {
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only plain C objects live between the setjmp and the longjmp, so that nothing with a
// destructor is skipped when libpng gives up. No `palette`: the rows are RGB.
bool WritePngFile(std::FILE* file, int width, int height, png_bytep* rows,
                  const Palette* palette, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure.message, sizeof failure.message, "libpng could not start");
    return false;
  }
  png_color colours[256];
  for (size_t i = 0; i < 256 && palette != nullptr; ++i) {
    colours[i].red = To8Bit((*palette)[i].r);
    colours[i].green = To8Bit((*palette)[i].g);
    colours[i].blue = To8Bit((*palette)[i].b);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) png_set_PLTE(png, info, colours, 256);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const FrameImage& image, std::string* error) {
  return WriteIndexedPng(path, image.width, image.height, image.pixels, image.palette, error);
}

namespace {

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
  // The rows' pointers live out here, so that a longjmp from libpng skips nothing that has
  // a destructor.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(&pixels[y * row_bytes]);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail(std::strerror(errno));
  PngFailure failure;
  std::string reason;
  if (!WritePngFile(file, width, height, rows.data(), palette, failure)) {
    reason = failure.message;
  }
  if (std::fflush(file) != 0 && reason.empty()) reason = std::strerror(errno);
  if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty()) return true;
  return fail(reason);
}

}  // namespace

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
