// Screenshots read back with libpng: indexed 8-bit, the palette indices unchanged and the
// colours scaled to 8 bits; a file that cannot be written is reported, not crashed on.
#include "platform/kit/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Checks the PNG writers in two ways, with every file a test creates kept in a temporary folder
// that is removed after the test. The first way reads a written picture back through ReadPng and
// compares size, colour type, palette and rows with the FrameImage it came from. The second has
// LibpngFile write the same pixels with libpng and compares the two files byte for byte, for
// indexed and RGB pictures alike. The remaining tests give paths that cannot be opened or written,
// and look at the false result and the error text.
struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<uint8_t>> rows;
};

// A failure is recorded without ending the test, and the result comes back with whatever was
// filled in so far, so callers must check the sizes of palette and rows before indexing them.
ReadBack ReadPng(const std::string& path) {
  ReadBack result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, a libpng error jumps back here with a nonzero value; both
  // outcomes then go on to the same clean-up.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not read " << path;
  } else {
    png_init_io(png, file);
    // The identity transform leaves the pixels as stored; expanding the palette to RGB would lose
    // the indices the test compares.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.bit_depth = png_get_bit_depth(png, info);
    result.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
      // Copied, as are the rows below, because libpng owns this memory and frees it with the read
      // structure.
      result.palette.assign(colours, colours + count);
    }
    png_bytepp rows = png_get_rows(png, info);
    for (png_uint_32 y = 0; y < result.height; ++y) {
      // Takes one byte per pixel, which holds for 8-bit indexed pictures but not for RGB ones.
      result.rows.emplace_back(rows[y], rows[y] + result.width);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return result;
}

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so tests in one run do not share files.
    dir = std::filesystem::temp_directory_path() /
          ("qm_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(PngWriterTest, RoundTripKeepsIndicesAndScalesThePalette) {
  FrameImage image;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    // The cast wraps at 256: pixel 320 gives 2240 + 1 = 2241, stored as 193. As 7 is odd, 256
    // neighbouring pixels in a row take every index once.
    image.pixels[i] = static_cast<uint8_t>(i * 7 + i / kScreenWidth);
  }
  for (int i = 0; i < 256; ++i) {
    // Each component stays within 0 to 63, and no two entries are equal: entry 200 is 8, 55, 50.
    image.palette[i] = Rgb6{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(63 - i % 64),
                            static_cast<uint8_t>(i / 4)};
  }
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(path, image, &error)) << error;

  const ReadBack back = ReadPng(path);
  EXPECT_EQ(back.width, 320u);
  EXPECT_EQ(back.height, 200u);
  EXPECT_EQ(back.bit_depth, 8);
  EXPECT_EQ(back.colour_type, PNG_COLOR_TYPE_PALETTE);
  // Stops here if the palette is short or was never read, since the loop below indexes all 256
  // entries.
  ASSERT_EQ(back.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(back.palette[i].red, To8Bit(image.palette[i].r)) << i;
    EXPECT_EQ(back.palette[i].green, To8Bit(image.palette[i].g)) << i;
    EXPECT_EQ(back.palette[i].blue, To8Bit(image.palette[i].b)) << i;
  }
  ASSERT_EQ(back.rows.size(), 200u);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::vector<uint8_t> expected(&image.pixels[y * kScreenWidth],
                                        &image.pixels[y * kScreenWidth] + kScreenWidth);
    ASSERT_EQ(back.rows[y], expected) << "row " << y;
  }
}

TEST_F(PngWriterTest, UnwritablePathsAreReportedWithTheirReason) {
  FrameImage image;
  std::string error;
  EXPECT_FALSE(WriteIndexedPng((dir / "missing" / "shot.png").string(), image, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  // Emptied so that the text found below can only come from the next call.
  error.clear();
  EXPECT_FALSE(WriteIndexedPng(dir.string(), image, &error));  // a directory
  EXPECT_FALSE(error.empty());
  // A caller may pass no error string and still gets the false result.
  EXPECT_FALSE(WriteIndexedPng((dir / "missing" / "x.png").string(), image, nullptr));
}

TEST_F(PngWriterTest, AWriteThatFailsHalfWayIsReported) {
  // This device opens normally but refuses written data as if the disk were full, so the failure
  // comes after the open.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FrameImage image;
  std::string error;
  EXPECT_FALSE(WriteIndexedPng("/dev/full", image, &error));
  EXPECT_NE(error.find("/dev/full: "), std::string::npos) << error;
}

// The file libpng writes for the same picture with its defaults: what every shot was
// before the kit wrote them with zlib alone, and what a shot must stay byte for byte.
std::string LibpngFile(const std::string& path, int width, int height, int bytes_per_pixel,
                       const std::vector<uint8_t>& pixels, const Palette* palette) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const size_t row_bytes = static_cast<size_t>(width * bytes_per_pixel);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(&pixels[y * row_bytes]);
  }
  png_color colours[256];
  // Without a palette the loop never runs and colours stays unset; the same test guards
  // png_set_PLTE below.
  for (size_t i = 0; i < 256 && palette != nullptr; ++i) {
    colours[i] = {To8Bit((*palette)[i].r), To8Bit((*palette)[i].g), To8Bit((*palette)[i].b)};
  }
  // The structures, the file and the row pointers are all set up before this point, so they are
  // still valid for the clean-up after a jump back.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) png_set_PLTE(png, info, colours, 256);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so it has to come before the file is read back.
  std::fclose(file);
  return ReadWholeFile(path);
}

// Pictures of every kind a shot holds (flat, steps, gradients, noise, the blends of
// smooth scaling) at sizes from one pixel to the window's 4:3 picture, small ones too,
// whose compression libpng gives a smaller window.
TEST_F(PngWriterTest, TheBytesAreThoseLibpngWrites) {
  struct Case {
    int width, height, bytes_per_pixel;
    int pattern;
  };
  const Case cases[] = {{1, 1, 1, 0},     {7, 3, 1, 3},     {64, 64, 1, 1},  {100, 160, 1, 3},
                        {320, 200, 1, 2}, {360, 400, 1, 3}, {1, 1, 3, 3},    {5, 4, 3, 1},
                        {40, 30, 3, 3},   {100, 60, 3, 2},  {960, 720, 3, 2}, {1600, 1200, 3, 4}};
  Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = Rgb6{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4),
                      static_cast<uint8_t>((i * 7) % 64)};
  }
  uint32_t seed = 12345;
  // The fixed seed repeats the same bytes on each run. The state carries over from case to case,
  // so reordering the cases changes the noise pictures.
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (const Case& c : cases) {
    const size_t row_bytes = static_cast<size_t>(c.width * c.bytes_per_pixel);
    std::vector<uint8_t> pixels(row_bytes * static_cast<size_t>(c.height));
    for (size_t y = 0; y < static_cast<size_t>(c.height); ++y) {
      // x counts bytes, not pixels, so in RGB pictures neighbouring values belong to different
      // channels.
      for (size_t x = 0; x < row_bytes; ++x) {
        uint8_t& p = pixels[y * row_bytes + x];
        switch (c.pattern) {
          case 0: p = 9; break;
          // Blocks of 8 by 8 bytes in four values: x = 16, y = 8 gives (2 + 1) % 4 * 40 = 120.
          case 1: p = static_cast<uint8_t>((x / 8 + y / 8) % 4 * 40); break;
          case 2: p = static_cast<uint8_t>(x * 3 + y + (x % 3) * 50); break;
          case 3: p = noise(); break;
          // A ramp from 0 to 254 across the row, with 0 to 2 added on every seventh row; 254 + 2
          // wraps to 0.
          default: p = static_cast<uint8_t>((x * 255 / row_bytes + (y % 7 == 0 ? noise() % 3 : 0))); break;
        }
      }
    }
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                             std::to_string(c.bytes_per_pixel);
    const std::string ours = (dir / (name + ".png")).string();
    std::string error;
    ASSERT_TRUE(c.bytes_per_pixel == 1
                    ? WriteIndexedPng(ours, c.width, c.height, pixels, palette, &error)
                    : WriteRgbPng(ours, c.width, c.height, pixels, &error))
        << error;
    const std::string theirs =
        LibpngFile((dir / (name + "-libpng.png")).string(), c.width, c.height,
                   c.bytes_per_pixel, pixels, c.bytes_per_pixel == 1 ? &palette : nullptr);
    ASSERT_FALSE(theirs.empty()) << name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes, not the contents of
    // both files.
    EXPECT_TRUE(ReadWholeFile(ours) == theirs) << name << ": " << ReadWholeFile(ours).size()
                                               << " bytes against libpng's " << theirs.size();
  }
}

}  // namespace
}  // namespace qm
