// The picture file as the game takes it: names completed and looked for, the fields read,
// the blocks passed over, and the files refused before anything is shown.
#include "picture/title_picture_header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/picture_test_files.h"
#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "tests/support/screen_contents.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using picture_test::FileBuilder;

// The smallest file the reader takes: no colour table, one image descriptor, and a first
// data sub-block whose size byte is 7.
std::string SmallPicture(int background) {
  // Only the background differs from one such file to the next, so BackgroundIndex tells a test
  // which of several files was opened.
  return FileBuilder().Screen(0, background).Image(0, 0, 1, 1, 0, 2).Byte(7).Build();
}

// The working directory and two data directories of an installed game, all empty.
class PictureHeaderTest : public ::testing::Test {
 protected:
  PictureHeaderTest()
      : host_(Options()), pc_(host_) {}

  HeadlessOptions Options() const {
    HeadlessOptions options;
    options.directory = dir_.Path();
    options.until = 60;
    options.data_directories = {first_.Path(), second_.Path()};
    return options;
  }

  // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The test then runs
  // on without its file.
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(dir_.File(name), bytes));
  }

  // The directories must be declared before host_: members are built in this order, and the
  // constructor calls Options(), which takes their paths. They also outlive the host and the
  // platform when the fixture is torn down.
  TempDir dir_, first_, second_;
  HeadlessHost host_;
  Platform pc_;
};

// One file to refuse. `what` becomes part of the test's name, so it must be unique and made of
// letters and digits; `message` is the expected text without its line end.
struct Refusal {
  const char* what;
  std::string file;
  const char* message;
};

class PictureRefusalTest : public PictureHeaderTest,
                           public ::testing::WithParamInterface<Refusal> {};

TEST_P(PictureRefusalTest, PrintsItsMessageOnTheTextScreenAndEndsWithStatusOne) {
  Put("Bricks.efx", GetParam().file);
  ::testing::internal::CaptureStderr();
  // A value that no ending gives here, so a reader that returns normally is told apart from one
  // that ends the program.
  int status = -1;
  try {
    ReadTitlePictureHeader(pc_, "Bricks.efx");
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(told, std::string(GetParam().message) + "\n");
  EXPECT_EQ(pc_.screen.Mode(), ScreenMode::Text);
  EXPECT_EQ(RowOfCells(pc_.screen, 1), GetParam().message);
  // The cursor on row 2 shows that the message ended its line.
  EXPECT_EQ(pc_.screen.CursorRow(), 2);
  // The reader has the file open when it refuses and does not close it itself, so this holds the
  // ending of the program to doing so.
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

// Gives back everything except the last `cut` bytes. `cut` must not exceed the size: the unsigned
// subtraction would wrap and the whole string would come back uncut.
std::string Trailing(std::string bytes, size_t cut) { return bytes.substr(0, bytes.size() - cut); }

// Files that stop short have no message of their own. Past the end each byte reads as 0, which
// closes any run of sub-blocks and is then met as an introducer; being neither 0x21 nor 0x2C, it
// gives "Unknown extension type." The empty file goes the same way: its packed byte 0 means no
// colour table and its aspect byte 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, PictureRefusalTest,
    ::testing::Values(
        Refusal{"AspectByteSet", FileBuilder().Screen(0x80, 0, 49).Colours(2).Build(),
                "Bad screen descriptor."},
        Refusal{"TrailerBeforeAnyImage", FileBuilder().Screen(0x81).Colours(4).Byte(0x3B).Build(),
                "Unknown extension type."},
        Refusal{"EmptyFile", "", "Unknown extension type."},
        Refusal{"CutInTheColourTable",
                Trailing(FileBuilder().Screen(0x87).Colours(256).Build(), 100),
                "Unknown extension type."},
        Refusal{"CutInAnExtension",
                FileBuilder().Screen(0).Byte(0x21).Byte(0xFE).Byte(20).Bytes("comm").Build(),
                "Unknown extension type."},
        Refusal{"LocalTableWithAGlobalOne",
                FileBuilder().Screen(0x81).Colours(4).Image(0, 0, 2, 2, 0x81, 2).Build(),
                "Can't handle local colormaps."},
        Refusal{"LocalTableAlone", FileBuilder().Screen(0).Image(0, 0, 2, 2, 0x80, 2).Build(),
                "Can't handle local colormaps."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// The packed byte 0xF7 has the table bit 0x80 set and 7 in its low three bits, so the count is 2
// << 7 = 256. The image's packed byte is 0x67: interlaced by bit 0x40, while bit 0x80, which would
// have it refused, is clear and the rest is ignored.
TEST_F(PictureHeaderTest, ReadsTheFieldsAndStopsAtTheFirstDataSubBlock) {
  // A logical screen of 640x480 and a sorted, 5-bit colour resolution change nothing.
  Put("Bricks.efx", FileBuilder()
                        .Bytes("GIF87a").Word(640).Word(480).Byte(0xF7).Byte(201).Byte(0)
                        .Colours(256)
                        .Image(-10, 300, 0x8000, 7, 0x40 | 0x27, 8)
                        .Byte(37)
                        .Build());
  const TitlePictureHeader header = ReadTitlePictureHeader(pc_, "Bricks.efx");
  EXPECT_TRUE(header.HasGlobalColourTable);
  EXPECT_EQ(header.ColourCount, 256);
  ASSERT_EQ(header.GlobalColourTable.size(), 768u);
  // Offset 765 is 3 x 255, the red byte of the last entry, so these three checks show that the
  // table was read to its very end.
  EXPECT_EQ(static_cast<uint8_t>(header.GlobalColourTable[765]), 255);
  EXPECT_EQ(static_cast<uint8_t>(header.GlobalColourTable[766]), 0);
  EXPECT_EQ(static_cast<uint8_t>(header.GlobalColourTable[767]), 127);
  EXPECT_EQ(header.BackgroundIndex, 201);
  // Words are stored low byte first and taken as signed: F6 FF gives -10 here, and the width
  // 0x8000 below becomes -32768. Later code must therefore expect negative sizes.
  EXPECT_EQ(header.ImageLeft, -10);
  EXPECT_EQ(header.ImageTop, 300);
  EXPECT_EQ(header.ImageWidth, -32768);
  EXPECT_EQ(header.ImageHeight, 7);
  EXPECT_TRUE(header.Interlaced);
  EXPECT_EQ(header.MinCodeSize, 8);
  EXPECT_TRUE(pc_.files.IsOpen(kPictureFileNumber));
  // The reader stops right after the code size, so the next byte is the first sub-block's size,
  // which the decoder needs.
  EXPECT_EQ(ReadPictureByte(pc_), 37);
  // Past the end there is nothing but zeros, and no complaint.
  EXPECT_EQ(ReadPictureByte(pc_), 0);
  EXPECT_EQ(ReadPictureByte(pc_), 0);
}

// The size bits 7 still stand for 256 colours, but without bit 0x80 no table follows. Reading 768
// bytes for one would swallow the image descriptor.
TEST_F(PictureHeaderTest, TakesNoColourBytesWithoutTheTableFlagWhateverTheSizeBits) {
  Put("Bricks.efx", FileBuilder().Screen(0x07, 3).Image(1, 2, 3, 4, 0, 5).Byte(9).Build());
  const TitlePictureHeader header = ReadTitlePictureHeader(pc_, "Bricks.efx");
  EXPECT_FALSE(header.HasGlobalColourTable);
  EXPECT_TRUE(header.GlobalColourTable.empty());
  EXPECT_EQ(header.BackgroundIndex, 3);
  EXPECT_EQ(header.ImageLeft, 1);
  EXPECT_EQ(header.ImageTop, 2);
  EXPECT_EQ(header.ImageWidth, 3);
  EXPECT_EQ(header.ImageHeight, 4);
  EXPECT_FALSE(header.Interlaced);
  EXPECT_EQ(header.MinCodeSize, 5);
  EXPECT_EQ(ReadPictureByte(pc_), 9);
}

// Sub-blocks are skipped by their size bytes, so a zero inside the data does not end an extension;
// only a size of 0 does. The explicit lengths given to std::string keep those zeros, at which a
// plain literal would be cut short.
TEST_F(PictureHeaderTest, PassesOverEveryKindOfExtension) {
  Put("Bricks.efx",
      FileBuilder()
          .Screen(0x80).Colours(2)
          .Byte(0x21).Byte(0xF9).Byte(4).Bytes(std::string("\x01\x0A\x00\x01", 4)).Byte(0)
          .Byte(0x21).Byte(0xFE).Byte(3).Bytes("abc").Byte(2).Bytes("de").Byte(0)
          .Byte(0x21).Byte(0xFF).Byte(11).Bytes("NETSCAPE2.0")
          .Byte(3).Bytes(std::string("\x01\x00\x00", 3)).Byte(0)
          .Byte(0x21).Byte(0x99).Byte(0)  // a label of no known kind, with no sub-blocks
          .Image(4, 5, 6, 7, 0, 2).Byte(11)
          .Build());
  const TitlePictureHeader header = ReadTitlePictureHeader(pc_, "Bricks.efx");
  EXPECT_EQ(header.ImageLeft, 4);
  EXPECT_EQ(header.ImageHeight, 7);
  EXPECT_EQ(header.MinCodeSize, 2);
  EXPECT_EQ(ReadPictureByte(pc_), 11);
}

struct NameCase {
  const char* asked;
  const char* opened;
};

class PictureNameTest : public PictureHeaderTest,
                        public ::testing::WithParamInterface<NameCase> {};

// The dot is looked for in the whole path, so the one in "pics.d" is enough to keep "pics.d/TITLE"
// as it is.
TEST_P(PictureNameTest, GetsEfxOnlyWhenTheNameHasNoDotAnywhere) {
  std::filesystem::create_directory(dir_.File("pics.d"));
  // Every candidate exists, each with its own background, so the one opened shows.
  const std::vector<std::string> names = {"TITLE",        "TITLE.efx",          "TITLE.GIF",
                                          "TITLE.GIF.efx", "pics.d/TITLE",      "pics.d/TITLE.efx"};
  for (size_t i = 0; i < names.size(); ++i) Put(names[i], SmallPicture(static_cast<int>(10 + i)));
  // The index gives the expected background: "TITLE.efx" is at 1, so 11. A name not in the list
  // would give 6 and ask for 16, which no file has.
  const auto opened = std::find(names.begin(), names.end(), GetParam().opened) - names.begin();
  EXPECT_EQ(ReadTitlePictureHeader(pc_, GetParam().asked).BackgroundIndex, 10 + opened);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest,
                         ::testing::Values(NameCase{"TITLE", "TITLE.efx"},
                                           NameCase{"TITLE.GIF", "TITLE.GIF"},
                                           NameCase{"pics.d/TITLE", "pics.d/TITLE"}));

TEST_F(PictureHeaderTest, AsksForAMissingNameAndCompletesTheAnswer) {
  Put("TITLE.efx", SmallPicture(42));
  // The answer is typed ahead, so it is already waiting when the reader asks for a line.
  for (const char* key : {"T", "I", "T", "L", "E", "\r"}) pc_.keyboard.Type(key);
  EXPECT_EQ(ReadTitlePictureHeader(pc_, "").BackgroundIndex, 42);
  EXPECT_EQ(RowOfCells(pc_.screen, 1), "efx file? TITLE");
}

// The file ".efx" is there to catch a wrong order of steps: if the empty answer were completed
// before being tested, that file would open and the status would stay -1.
TEST_F(PictureHeaderTest, AnEmptyAnswerEndsTheProgram) {
  Put(".efx", SmallPicture(42));
  pc_.keyboard.Type("\r");
  int status = -1;
  try {
    ReadTitlePictureHeader(pc_, "");
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RowOfCells(pc_.screen, 1), "efx file?");
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

// Goes through LoadTitlePicture, so the tests see the error as its callers do. If nothing is
// thrown, the failure is recorded and an empty error returned, since the fatal assertions cannot
// be used in a function that returns a value.
PlatformError FailureOf(Platform& pc, std::string_view name) {
  try {
    LoadTitlePicture(pc, name);
  } catch (const PlatformError& error) {
    return error;
  }
  ADD_FAILURE() << "LoadTitlePicture(" << name << ") did not fail";
  return {};
}

// The search tries all three directories and then reports the message of the first miss. The empty
// directories show that trying to open a file for reading creates none.
TEST_F(PictureHeaderTest, AMissingPictureIsNotFoundAndNothingIsLeftBehind) {
  const PlatformError error = FailureOf(pc_, "Bricks.efx");
  EXPECT_EQ(error.message, "File not found");
  EXPECT_EQ(error.place, "LoadTitlePicture");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(first_.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(second_.Path()));
  EXPECT_EQ(pc_.screen.Mode(), ScreenMode::Text);
}

TEST_F(PictureHeaderTest, AMissingDirectoryOnTheWayIsAMissingPath) {
  const PlatformError error = FailureOf(pc_, "nowhere/Bricks.efx");
  EXPECT_EQ(error.message, "Path not found");
  EXPECT_EQ(error.place, "LoadTitlePicture");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

// "Bad file mode" does not count as missing, so it is thrown on from the first attempt. Had the
// search gone on to the empty data directories, the message would be "File not found".
TEST_F(PictureHeaderTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  std::filesystem::create_directory(dir_.File("Bricks.efx"));
  EXPECT_EQ(FailureOf(pc_, "Bricks.efx").message, "Bad file mode");
  // A FIFO with no writer would block a plain open and every read for ever.
  ASSERT_EQ(::mkfifo(dir_.File("Title.efx").c_str(), 0600), 0);
  EXPECT_EQ(FailureOf(pc_, "Title.efx").message, "Bad file mode");
  EXPECT_FALSE(pc_.files.IsOpen(kPictureFileNumber));
}

// Copies are added from the last place searched to the first, so each new one must win over those
// already there.
TEST_F(PictureHeaderTest, IsLookedForInTheDataDirectoriesInOrderAfterTheWorkingOne) {
  ASSERT_TRUE(WriteWholeFile(second_.File("Bricks.efx"), SmallPicture(22)));
  EXPECT_EQ(ReadTitlePictureHeader(pc_, "Bricks.efx").BackgroundIndex, 22);
  // The reader leaves the picture open, so each round closes it before the same file number is
  // used again.
  pc_.files.CloseFile(kPictureFileNumber);

  ASSERT_TRUE(WriteWholeFile(first_.File("Bricks.efx"), SmallPicture(21)));
  EXPECT_EQ(ReadTitlePictureHeader(pc_, "Bricks.efx").BackgroundIndex, 21);
  pc_.files.CloseFile(kPictureFileNumber);

  // The player's own copy wins over the installed ones.
  Put("Bricks.efx", SmallPicture(20));
  EXPECT_EQ(ReadTitlePictureHeader(pc_, "Bricks.efx").BackgroundIndex, 20);
  pc_.files.CloseFile(kPictureFileNumber);

}

}  // namespace
}  // namespace qm
