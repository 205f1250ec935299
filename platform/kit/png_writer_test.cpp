// Screenshots read back with libpng: indexed 8-bit, the palette indices unchanged and the
// colours scaled to 8 bits; a file that cannot be written is reported, not crashed on.
#include "platform/kit/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace qm {
namespace {

// One file as libpng read it, copied into our own memory because libpng's rows and palette are
// freed with its structs.
struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<uint8_t>> rows;
};

ReadBack ReadPng(const std::string& path) {
  ReadBack result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  // With no handlers of our own, libpng prints its error and jumps back to the setjmp below, which
  // turns it into a test failure.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not read " << path;
  } else {
    png_init_io(png, file);
    // The identity transform leaves the indices as stored; expanding them to colours would hide a
    // wrong index behind a right colour.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.bit_depth = png_get_bit_depth(png, info);
    result.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
      result.palette.assign(colours, colours + count);
    }
    png_bytepp rows = png_get_rows(png, info);
    for (png_uint_32 y = 0; y < result.height; ++y) {
      // One byte a pixel, so `width` bytes are a whole row only at 8 bits and one channel.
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
    // The test's name is in the directory's name, so one test's TearDown does not remove another's
    // files.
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
    // Modulo 256 each pixel is 7 more than its left neighbour, and row y starts at 193 * y: row 0
    // at 0, row 1 at 193. No two of the 200 rows start alike, so swapped or shifted rows show.
    image.pixels[i] = static_cast<uint8_t>(i * 7 + i / kScreenWidth);
  }
  for (int i = 0; i < 256; ++i) {
    // The channels run differently, so swapped ones show: entry 70 is red 6, green 57, blue 17.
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
  // Opening a file for writing creates no directories, so this fails before libpng starts, and the
  // message joins the path with the system's reason.
  EXPECT_FALSE(WriteIndexedPng((dir / "missing" / "shot.png").string(), image, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(WriteIndexedPng(dir.string(), image, &error));  // a directory
  EXPECT_FALSE(error.empty());
  // A caller that wants no reason passes null, and the result must still be false.
  EXPECT_FALSE(WriteIndexedPng((dir / "missing" / "x.png").string(), image, nullptr));
}

TEST_F(PngWriterTest, AWriteThatFailsHalfWayIsReported) {
  // This device opens normally and refuses the written bytes as a full disk would, so the failure
  // comes after the open, from libpng's writing or from the final flush.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FrameImage image;
  std::string error;
  EXPECT_FALSE(WriteIndexedPng("/dev/full", image, &error));
  EXPECT_NE(error.find("/dev/full: "), std::string::npos) << error;
}

}  // namespace
}  // namespace qm
