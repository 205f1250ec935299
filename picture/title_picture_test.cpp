// The title picture on the screen, checked against giflib's reading of the same file:
// every code size, interlace, placement and clipping, full tables and odd code streams,
// the palette, and the damaged files that must end without harm.
#include "picture/title_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/picture_test_files.h"
#include "picture/title_picture_header.h"
#include "platform/headless/headless_host.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using picture_test::CodePacker;
using picture_test::DecodeWithGiflib;
using picture_test::EncodeGif;
using picture_test::FileBuilder;
using picture_test::Frame;
using picture_test::GifExtension;
using picture_test::GifFile;
using picture_test::GifImage;
using picture_test::PlaceImage;
using picture_test::Rgb8;
using picture_test::SubBlocks;

constexpr int kBackground = 77;

// A picture worth compressing: bands and blocks for long strings, speckle for short ones.
std::vector<uint8_t> Pattern(int width, int height, int colours, uint32_t seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  uint32_t noise = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      int v = ((x / 7) + (y / 5) * 3) % colours;
      if ((noise >> 24) < 40) v = static_cast<int>((noise >> 8) % static_cast<uint32_t>(colours));
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
    }
  }
  return pixels;
}

std::vector<Rgb8> Colours(int count) {
  std::vector<Rgb8> colours;
  for (int i = 0; i < count; ++i) {
    colours.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                       static_cast<uint8_t>((i * 37) & 255)});
  }
  return colours;
}

GifFile OneImage(int colours, GifImage image) {
  GifFile file;
  file.colours = Colours(colours);
  file.background = kBackground % colours;
  if (image.pixels.empty()) image.pixels = Pattern(image.width, image.height, colours, 7);
  file.images.push_back(std::move(image));
  return file;
}

// The screen descriptor and colour table of a 256-colour file, with the background
// kBackground, and an image descriptor: what comes before a hand-made code stream.
FileBuilder HandMadeStart(int left, int top, int width, int height, int min_code_size,
                          bool interlaced = false) {
  FileBuilder file;
  file.Screen(0x87, kBackground).Colours(256);
  file.Image(left, top, width, height, interlaced ? 0x40 : 0, min_code_size);
  return file;
}

class TitlePictureTest : public ::testing::Test {
 protected:
  TitlePictureTest() : host_(Options()), pc_(host_) {}

  HeadlessOptions Options() const {
    HeadlessOptions options;
    options.directory = dir_.Path();
    options.until = 60;
    return options;
  }

  void Show(const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(dir_.File("Bricks.efx"), bytes));
    LoadTitlePicture(pc_, "Bricks.efx");
  }
  PlatformError ShowFailing(const std::string& bytes) {
    try {
      Show(bytes);
    } catch (const PlatformError& error) {
      return error;
    }
    ADD_FAILURE() << "the picture did not fail";
    return {};
  }
  const Frame& Screen() const { return pc_.screen.FrameBuffer(); }
  int Pixel(int x, int y) const { return Screen()[static_cast<size_t>(y) * 320 + x]; }
  // The first pixels of the screen in order, read as one stream.
  std::vector<int> Leading(size_t count) const {
    return std::vector<int>(Screen().begin(), Screen().begin() + static_cast<ptrdiff_t>(count));
  }
  Frame BackgroundOnly() const {
    Frame frame;
    frame.fill(kBackground);
    return frame;
  }

  TempDir dir_;
  HeadlessHost host_;
  Platform pc_;
};

class CodeSizeTest : public TitlePictureTest, public ::testing::WithParamInterface<int> {};

TEST_P(CodeSizeTest, AFullScreenShowsWhatGiflibReads) {
  const int colours = 1 << GetParam();
  const std::string bytes = EncodeGif(OneImage(colours, {0, 0, 320, 200, false, {}}));
  ASSERT_EQ(static_cast<uint8_t>(bytes[13 + 3 * colours + 10]), GetParam());  // MinCodeSize
  Show(bytes);
  EXPECT_EQ(pc_.screen.Mode(), ScreenMode::Graphics);
  EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(bytes), kBackground % colours));
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

INSTANTIATE_TEST_SUITE_P(TwoTo256Colours, CodeSizeTest, ::testing::Range(2, 9));

struct Placement {
  const char* what;
  int left, top, width, height;
  bool interlaced;
};

class PlacementTest : public TitlePictureTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, ShowsWhatGiflibReadsPlacedAndCut) {
  const Placement& p = GetParam();
  const std::string bytes =
      EncodeGif(OneImage(64, {p.left, p.top, p.width, p.height, p.interlaced, {}}));
  Show(bytes);
  EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(bytes), kBackground % 64));
}

INSTANTIATE_TEST_SUITE_P(
    Images, PlacementTest,
    ::testing::Values(Placement{"Offset", 37, 23, 50, 40, false},
                      Placement{"OffsetInterlaced", 37, 23, 50, 41, true},
                      Placement{"InterlacedFromTheTop", 0, 0, 320, 200, true},
                      Placement{"InterlacedFromRowTen", 0, 10, 320, 190, true},
                      Placement{"PastTheRightEdge", 300, 5, 64, 30, false},
                      Placement{"WiderThanTheScreen", 0, 0, 400, 20, false},
                      Placement{"TallerThanTheScreen", 3, 0, 40, 260, false},
                      Placement{"TallerAndInterlaced", 3, 0, 40, 240, true},
                      Placement{"InterlacedPastTheBottom", 5, 190, 30, 20, true},
                      Placement{"LeftOfTheScreen", -10, 5, 20, 8, false},
                      Placement{"AboveTheScreen", 8, -3, 20, 8, false},
                      Placement{"AboveTheScreenInterlaced", 8, -5, 20, 30, true}),
    [](const ::testing::TestParamInfo<Placement>& info) { return info.param.what; });

struct PassStart {
  int top, height;
  std::vector<std::pair<int, int>> row_and_data_row;
};

class InterlaceTest : public TitlePictureTest, public ::testing::WithParamInterface<PassStart> {};

// Every row of the data is painted with its own number, so the screen tells where each
// one went.
TEST_P(InterlaceTest, PutsEachPassWhereItBegins) {
  const PassStart& p = GetParam();
  GifImage image{0, p.top, 8, p.height, true, {}};
  image.pixels.resize(static_cast<size_t>(8 * p.height));
  const std::vector<int> order = picture_test::StreamRowOrder(p.height, true);
  for (size_t k = 0; k < order.size(); ++k) {
    std::fill_n(image.pixels.begin() + order[k] * 8, 8, static_cast<uint8_t>(k));
  }
  GifFile file;
  file.colours = Colours(256);
  file.images.push_back(image);
  Show(EncodeGif(file));
  for (const auto& [row, data_row] : p.row_and_data_row) {
    EXPECT_EQ(Pixel(0, row), data_row) << "row " << row;
    EXPECT_EQ(Pixel(7, row), data_row) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, InterlaceTest,
    ::testing::Values(
        PassStart{0, 200, {{0, 0}, {8, 1}, {192, 24}, {4, 25}, {196, 49}, {2, 50}, {1, 100},
                           {199, 199}}},
        PassStart{10, 190, {{10, 0}, {18, 1}, {14, 24}, {12, 48}, {11, 95}, {199, 189}}}));

TEST_F(TitlePictureTest, ExtensionsBeforeTheImageChangeNothing) {
  GifFile file = OneImage(16, {20, 30, 100, 60, false, {}});
  const std::string plain = EncodeGif(file);
  file.extensions = {
      {0xF9, {std::string("\x01\x0A\x00\x05", 4)}},  // transparent colour 5, a delay
      {0xFE, {"made for the tests", "in two blocks"}},
      {0xFF, {"NETSCAPE2.0", std::string("\x01\x00\x00", 3)}},
  };
  const std::string with_extensions = EncodeGif(file);
  ASSERT_GT(with_extensions.size(), plain.size());
  Show(with_extensions);
  EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(plain), kBackground % 16));
}

TEST_F(TitlePictureTest, OnlyTheFirstOfTwoImagesIsShownAndTheSecondIsNeverRead) {
  GifFile file = OneImage(16, {40, 50, 60, 70, false, {}});
  file.images.push_back({0, 0, 320, 200, false, std::vector<uint8_t>(64000, 9)});
  const std::string bytes = EncodeGif(file);
  const Frame expected = PlaceImage(DecodeWithGiflib(bytes), kBackground % 16);
  // Cut inside the second image's data, which would run out if it were read.
  Show(bytes.substr(0, bytes.size() - 40));
  EXPECT_TRUE(Screen() == expected);
}

TEST_F(TitlePictureTest, LoadsTheColoursThroughTheDacAndKeepsTheRestOfTheDefaults) {
  std::vector<Rgb8> colours = Colours(16);
  colours[0] = {255, 0, 1};
  colours[1] = {2, 3, 4};
  colours[2] = {252, 251, 7};
  GifFile file;
  file.colours = colours;
  file.images.push_back({0, 0, 4, 4, false, std::vector<uint8_t>(16, 1)});
  Show(EncodeGif(file));
  const Palette& palette = pc_.screen.CurrentPalette();
  EXPECT_EQ(palette[0], (Rgb6{63, 0, 0}));
  EXPECT_EQ(palette[1], (Rgb6{0, 0, 1}));
  EXPECT_EQ(palette[2], (Rgb6{63, 62, 1}));
  for (int i = 3; i < 16; ++i) {
    EXPECT_EQ(palette[i], (Rgb6{static_cast<uint8_t>(colours[i].r / 4),
                                static_cast<uint8_t>(colours[i].g / 4),
                                static_cast<uint8_t>(colours[i].b / 4)}))
        << "entry " << i;
  }
  for (int i = 16; i < 256; ++i) EXPECT_EQ(palette[i], DefaultPalette()[i]) << "entry " << i;
}

TEST_F(TitlePictureTest, WithoutAColourTableTheDefaultPaletteStays) {
  CodePacker codes(2);
  codes.Clear().Code(1).Code(2).End();
  Show(FileBuilder().Screen(0x07, 3).Image(0, 0, 2, 1, 0, 2).Bytes(SubBlocks(codes.Bytes()))
           .Build());
  EXPECT_EQ(pc_.screen.CurrentPalette(), DefaultPalette());
  EXPECT_EQ(Leading(3), (std::vector<int>{1, 2, 3}));
}

// Codes that fill every slot of the table, then go on with 12-bit codes for a while; a
// clear code after that, or none, must not matter to what is drawn.
std::string FullTable(bool clear_after) {
  CodePacker codes(2);
  codes.Clear();
  uint32_t noise = 1;
  auto some_code = [&] {
    noise = noise * 1103515245u + 12345u;
    const int filled = codes.NextFree() - 6;
    if (filled > 0 && (noise >> 16) % 3 != 0) return 6 + static_cast<int>((noise >> 8) % filled);
    return static_cast<int>((noise >> 20) % 4);
  };
  while (codes.NextFree() < 4096) codes.Code(some_code());
  EXPECT_EQ(codes.Width(), 12);
  for (int i = 0; i < 200; ++i) codes.Code(some_code());
  if (clear_after) {
    codes.Clear();
    for (int i = 0; i < 150; ++i) codes.Code(some_code());
  }
  while (codes.Pixels() % 64 != 0) codes.Code(0);
  codes.End();
  const int height = static_cast<int>(codes.Pixels() / 64);
  return FileBuilder()
      .Screen(0x81, kBackground % 4).Colours(4)
      .Image(0, 0, 64, height, 0, 2)
      .Bytes(SubBlocks(codes.Bytes()))
      .Byte(0x3B)
      .Build();
}

TEST_F(TitlePictureTest, AFullTableGoesOnWithTwelveBitCodes) {
  const std::string bytes = FullTable(false);
  ASSERT_LT(DecodeWithGiflib(bytes).height, 200);
  Show(bytes);
  EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(bytes), kBackground % 4));
}

TEST_F(TitlePictureTest, AFullTableFollowedByAClearCodeStartsAfresh) {
  const std::string bytes = FullTable(true);
  ASSERT_LT(DecodeWithGiflib(bytes).height, 200);
  Show(bytes);
  EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(bytes), kBackground % 4));
}

struct Stream {
  const char* what;
  int min_code_size;
  std::vector<int> codes;  // at the width a decoder would read them; -1 a clear code
  std::vector<int> pixels;  // the screen's first pixels; the rest stays background
};

class StreamTest : public TitlePictureTest, public ::testing::WithParamInterface<Stream> {};

// The data ends right after the codes, without even a terminating size byte, so any
// read past the last code would fail.
TEST_P(StreamTest, DrawsThePixelsOfTheCodesAndNoMore) {
  const Stream& s = GetParam();
  CodePacker codes(s.min_code_size);
  for (int code : s.codes) {
    if (code == -1) {
      codes.Clear();
    } else {
      codes.Code(code);
    }
  }
  Show(HandMadeStart(0, 0, 320, 10, s.min_code_size)
           .Bytes(SubBlocks(codes.Bytes(), 255, false))
           .Build());
  Frame expected = BackgroundOnly();
  std::copy(s.pixels.begin(), s.pixels.end(), expected.begin());
  EXPECT_EQ(Leading(s.pixels.size() + 2),
            std::vector<int>(expected.begin(), expected.begin() + s.pixels.size() + 2));
  EXPECT_TRUE(Screen() == expected);
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StreamTest,
    ::testing::Values(
        // Without a clear code first, the string before the first code is pixel 0.
        Stream{"NoClearCodeFirst", 2, {1, 6, 5}, {1, 0, 1}},
        // 8 is the slot being made: the string of 6 and its own first pixel.
        Stream{"CodeOfTheSlotBeingMade", 2, {-1, 1, 2, 6, 8, 5}, {1, 2, 1, 2, 1, 2, 1}},
        // The second clear code is taken as a pixel: its low 8 bits.
        Stream{"TwoClearCodesInARow", 8, {-1, 256, 65, 257}, {0, 65}},
        Stream{"TwoClearCodesInARowSmall", 2, {-1, 4, 3, 5}, {4, 3}},
        // An end code right after a clear code is one pixel, and the end.
        Stream{"EndRightAfterClear", 8, {-1, 257}, {1}},
        Stream{"EndRightAfterClearSmall", 2, {-1, 5}, {5}},
        // A code beyond the slot being made ends the picture quietly.
        Stream{"CodeBeyondTheTable", 8, {-1, 1, 2, 300, 3}, {1, 2}},
        // Slot 6 is made to point at itself: its string would never end.
        Stream{"CircularChain", 2, {-1, 6, 6, 6, 1}, {6, 0, 0, 6}},
        // Slot 6 is made after a clear from the literal 7, a slot of before the clear,
        // which is made again after slot 6: the string of 6 changes with it.
        Stream{"SlotMadeFromALiteralAfterAClear", 2, {-1, 1, 2, 3, -1, 7, 1, 6, 6, 5},
               {1, 2, 3, 7, 1, 2, 3, 1, 1, 2, 1}},
        // The largest code size the tables hold: 12-bit codes from the start.
        Stream{"MinCodeSizeEleven", 11, {-1, 7, 9, 2050, 2049}, {7, 9, 7, 9}}),
    [](const ::testing::TestParamInfo<Stream>& info) { return info.param.what; });

// Long runs on wide rows: the strings grow long and no clear code comes for hundreds of
// thousands of pixels.
TEST_F(TitlePictureTest, WideRowsOfLongRunsShowWhatGiflibReads) {
  for (const bool interlaced : {false, true}) {
    GifImage image{-150, 3, 4000, 90, interlaced, {}};
    image.pixels.resize(4000 * 90);
    for (size_t k = 0; k < image.pixels.size(); ++k) {
      image.pixels[k] = static_cast<uint8_t>((k % 4000 / 900 + k / 4000 / 30) % 4);
    }
    const std::string bytes = EncodeGif(OneImage(4, image));
    Show(bytes);
    EXPECT_TRUE(Screen() == PlaceImage(DecodeWithGiflib(bytes), kBackground % 4))
        << (interlaced ? "interlaced" : "in order");
  }
}

TEST_F(TitlePictureTest, ACodeSizeTheTablesCannotHoldShowsOnlyTheBackground) {
  for (int min_code_size : {12, 255}) {
    // No data at all: a single code read would run out of it.
    Show(HandMadeStart(0, 0, 10, 10, min_code_size).Build());
    EXPECT_TRUE(Screen() == BackgroundOnly()) << min_code_size;
    EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
  }
}

// 2000 literal pixels, each row of ten with its own value; a clear code now and then
// keeps the codes 9 bits wide.
std::string Rows(int count) {
  CodePacker codes(8);
  for (int pixel = 0; pixel < count * 10; ++pixel) {
    if (pixel % 200 == 0) codes.Clear();
    codes.Code((pixel / 10) % 250);
  }
  return codes.Bytes();
}

TEST_F(TitlePictureTest, ATallImageEndsAtRow199WithoutReadingFurther) {
  // 300 rows in the header, 200 in the data, and the file ends with them.
  Show(HandMadeStart(100, 0, 10, 300, 8).Bytes(SubBlocks(Rows(200), 255, false)).Build());
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(Pixel(100, y), y % 250) << "row " << y;
    EXPECT_EQ(Pixel(109, y), y % 250) << "row " << y;
    EXPECT_EQ(Pixel(110, y), kBackground) << "row " << y;
  }
}

TEST_F(TitlePictureTest, DataThatRunsOutIsTheErrorReportOverWhatWasDrawn) {
  const std::string whole = HandMadeStart(0, 0, 10, 100, 8).Bytes(SubBlocks(Rows(100))).Build();
  // Cut in the middle of the data: the end of the file reads as a size byte of 0.
  const PlatformError error = ShowFailing(whole.substr(0, whole.size() - 700));
  EXPECT_EQ(error.message, "Illegal function call");
  EXPECT_EQ(error.place, "LoadTitlePicture");
  EXPECT_EQ(pc_.screen.Mode(), ScreenMode::Graphics);
  EXPECT_EQ(Pixel(9, 0), 0);
  EXPECT_EQ(Pixel(9, 20), 20);
  EXPECT_EQ(Pixel(0, 99), kBackground);
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

TEST_F(TitlePictureTest, ASizeByteOfZeroInMidImageIsTheErrorReportToo) {
  const std::string data = Rows(100);
  const PlatformError error = ShowFailing(HandMadeStart(0, 0, 10, 100, 8)
                                              .Bytes(SubBlocks(data.substr(0, 600)))
                                              .Bytes(SubBlocks(data.substr(600)))
                                              .Build());
  EXPECT_EQ(error.message, "Illegal function call");
  EXPECT_EQ(Pixel(0, 30), 30);
  EXPECT_EQ(Pixel(0, 80), kBackground);
}

// A row that never ends (no width, or a negative one) runs on to the right, off the
// screen, until the data ends; nothing lands anywhere else.
TEST_F(TitlePictureTest, AnImageWithoutAWidthDrawsOneRowAndNothingOffTheScreen) {
  for (int width : {0, 0x8000, 0xFFFF}) {
    CodePacker codes(8);
    for (int pixel = 0; pixel < 1000; ++pixel) {
      if (pixel % 200 == 0) codes.Clear();
      codes.Code(pixel % 200);
    }
    codes.End();
    Show(HandMadeStart(0, 50, width, 5, 8).Bytes(SubBlocks(codes.Bytes())).Build());
    Frame expected = BackgroundOnly();
    for (int x = 0; x < 320; ++x) expected[50 * 320 + x] = static_cast<uint8_t>(x % 200);
    EXPECT_TRUE(Screen() == expected) << "width " << width;
  }
}

}  // namespace
}  // namespace qm
