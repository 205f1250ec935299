// Bricks.efx in the states a download, a full disk or a stray command can leave it in:
// noise, nothing, 200 MB of zeros, a directory, a FIFO, a picture cut short at every byte.
// Each ends with a message or the picture and a clean end, never a hang, and nothing
// else on stderr than the message.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/picture_test_files.h"
#include "tests/support/run_command.h"
#include "tests/support/screen_contents.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

const std::string kPictureName = "Bricks.efx";
constexpr const char* kUnknownBlock = "Unknown extension type.";
constexpr const char* kOutOfData = "Illegal function call in LoadTitlePicture";

// How one LoadTitlePicture on a fresh platform ended.
enum class Ending { kShown, kReport, kMessage, kWaited };

struct Load {
  Ending ending = Ending::kShown;
  std::string text;  // the report ("message in place") or the message line on the screen
  int status = 0;    // of a message's end
  std::string err;   // what went to stderr meanwhile
  bool file_left_open = false;
  ScreenMode mode = ScreenMode::Text;
  std::vector<uint8_t> frame;
  Palette palette{};
};

void PrintTo(const Load& load, std::ostream* out) {
  static const char* const kEndings[] = {"shown", "report", "message", "waited"};
  *out << kEndings[static_cast<int>(load.ending)] << " \"" << load.text << "\" status "
       << load.status << ", stderr \"" << load.err << "\"";
}

// Sends stderr to a file for a scope: a message goes there as well as to the screen,
// and a sanitizer's report would too.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;
  std::string Text() const {
    std::fflush(stderr);
    return ReadWholeFile(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

Load LoadPicture(const std::string& directory, const std::string& err_path) {
  HeadlessOptions options;
  options.directory = directory;
  options.until = 60;  // nothing here waits; one that did would stop there
  HeadlessHost host(options);
  Platform pc(host);
  Load load;
  StderrToFile err(err_path);
  try {
    LoadTitlePicture(pc, kPictureName);
  } catch (const PlatformError& error) {
    load.ending = Ending::kReport;
    load.text = error.message + " in " + error.place;
  } catch (const ProgramEnd& end) {
    load.ending = Ending::kMessage;
    load.status = end.status;
    // The refusal comes before the screen leaves the text mode.
    load.text = RowOfCells(pc.screen, 1);
  } catch (const HeadlessTimeUp&) {
    load.ending = Ending::kWaited;
  }
  load.err = err.Text();
  load.file_left_open = pc.files.IsOpen(1);
  load.mode = pc.screen.Mode();
  load.frame.assign(pc.screen.FrameBuffer().begin(), pc.screen.FrameBuffer().end());
  load.palette = pc.screen.CurrentPalette();
  return load;
}

// What every ending has in common: the file closed, and only a message's line on stderr.
testing::AssertionResult EndedCleanly(const Load& load) {
  const std::string expected_err = load.ending == Ending::kMessage ? load.text + "\n" : "";
  if (load.ending == Ending::kWaited || load.file_left_open || load.err != expected_err ||
      (load.ending == Ending::kMessage && load.status != 1)) {
    return testing::AssertionFailure() << testing::PrintToString(load)
                                       << (load.file_left_open ? ", the file left open" : "");
  }
  return testing::AssertionSuccess();
}

// Plain loops over 64000 pixels are slow in a sanitized debug build; memcmp is not.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  constexpr size_t kChunk = 320;
  size_t at = 0;
  while (at + kChunk <= a.size() && std::memcmp(&a[at], &b[at], kChunk) == 0) at += kChunk;
  while (at < a.size() && a[at] == b[at]) ++at;
  return at;
}

bool IsBlack(const std::vector<uint8_t>& frame, size_t from) {
  static const std::vector<uint8_t> black(kScreenWidth * kScreenHeight, 0);
  return std::memcmp(frame.data() + from, black.data(), frame.size() - from) == 0;
}

std::string RealPicture() {
  return ReadWholeFile(std::string(QM_SOURCE_DIR) + "/assets/" + kPictureName);
}

std::string Noise(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A corner of the title picture, as giflib writes it: a valid picture small enough to be
// cut at every byte. 256 colours from the title's own palette, black behind it.
std::string SmallPicture(const Load& title, int width, int height) {
  picture_test::GifFile file;
  file.gif89 = false;
  for (const Rgb6& c : title.palette) {
    file.colours.push_back({static_cast<uint8_t>(c.r * 4), static_cast<uint8_t>(c.g * 4),
                            static_cast<uint8_t>(c.b * 4)});
  }
  picture_test::GifImage corner{0, 0, width, height, false, {}};
  for (int y = 0; y < height; ++y) {
    const auto row = title.frame.begin() + y * kScreenWidth;
    corner.pixels.insert(corner.pixels.end(), row, row + width);
  }
  file.images.push_back(std::move(corner));
  return picture_test::EncodeGif(file);
}

// The whole program, as the player starts it, on the same file: the message or the
// report, then the end with status 1. A key comes at 1 s for the report's wait.
void ExpectWholeStartEnds(const std::string& directory, const std::string& line) {
  const CommandResult run = RunRunner({"--dir", directory, "--keys", "1:x", "--until", "30"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err, line + "\n");
  EXPECT_THAT(run.out, HasSubstr(" status 1"));
}

class PictureFileFaultsTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File(kPictureName); }
  Load LoadHere() const { return LoadPicture(dir_.Path(), err_.File("stderr")); }

  // Cuts the picture to each length of `cuts`, longest first, each cut one truncate of the
  // same file and one fresh platform. Before its image a cut is refused by its header. In
  // its data it shows the picture as far as the data went and then the zero bytes that
  // stand for the rest of the file: a short string at the cut, then black. It ends either
  // out of data, with the report, or as the zeros reach the bottom row. Gives the
  // shortest cut from which on every cut showed the whole picture.
  size_t ExpectEveryCutEndsCleanly(const std::string& picture, const std::vector<size_t>& cuts) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(picture[at]); };
    // Our pictures: a global table, black as the background, the image at once.
    EXPECT_TRUE(byte(10) & 0x80);
    EXPECT_EQ(byte(11), 0);
    const size_t image_at = 13 + 3 * (size_t{2} << (byte(10) & 7));
    EXPECT_EQ(byte(image_at), 0x2C);

    if (!WriteWholeFile(Path(), picture)) ADD_FAILURE() << "cannot write " << Path();
    const Load whole = LoadHere();
    EXPECT_EQ(whole.ending, Ending::kShown);
    EXPECT_TRUE(EndedCleanly(whole));

    // The longest string one code can put out.
    constexpr size_t kLongestString = 4096;
    size_t shortest_whole = picture.size();
    bool whole_so_far = true;
    for (const size_t n : cuts) {
      SCOPED_TRACE(testing::Message() << "cut to " << n << " of " << picture.size() << " bytes");
      if (::truncate(Path().c_str(), static_cast<off_t>(n)) != 0) ADD_FAILURE() << "truncate";
      const Load load = LoadHere();
      if (!EndedCleanly(load)) {
        ADD_FAILURE() << testing::PrintToString(load);
        return 0;
      }
      if (n <= image_at) {
        if (load.ending != Ending::kMessage || load.text != kUnknownBlock ||
            load.mode != ScreenMode::Text) {
          ADD_FAILURE() << "not refused at once: " << testing::PrintToString(load);
          return 0;
        }
        continue;
      }
      if (load.ending == Ending::kMessage || load.mode != ScreenMode::Graphics ||
          load.palette != whole.palette ||
          (load.ending == Ending::kReport && load.text != kOutOfData)) {
        ADD_FAILURE() << "not the picture: " << testing::PrintToString(load);
        return 0;
      }
      whole_so_far = whole_so_far && load.ending == Ending::kShown && load.frame == whole.frame;
      if (whole_so_far) shortest_whole = n;
      if (load.frame == whole.frame) continue;
      const size_t reached = FirstDifference(load.frame, whole.frame);
      const size_t black_from = std::min(reached + kLongestString, load.frame.size());
      if (!IsBlack(load.frame, black_from)) {
        ADD_FAILURE() << "the picture is right up to pixel " << reached
                      << " and not black after it";
        return 0;
      }
    }
    return shortest_whole;
  }

  TempDir dir_;
  TempDir err_;
};

TEST_F(PictureFileFaultsTest, NoiseIsShownOrRefusedAndAlwaysEndsCleanly) {
  const std::vector<std::string> known = {kUnknownBlock, "Bad screen descriptor.",
                                          "Can't handle local colormaps.", kOutOfData};
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ASSERT_TRUE(WriteWholeFile(Path(), Noise(seed, 16 + seed * 97)));
    const Load load = LoadHere();
    EXPECT_TRUE(EndedCleanly(load));
    if (load.ending != Ending::kShown) {
      EXPECT_THAT(known, ::testing::Contains(load.text));
    }
  }
  // Noise behind a proper header, so that the decoder gets to chew on it.
  const std::string real = RealPicture();
  const size_t header = 13 + 3 * 256 + 11;  // the screen, the colours, the image, its code size
  ASSERT_GT(real.size(), header);
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " after the header");
    ASSERT_TRUE(WriteWholeFile(Path(), real.substr(0, header) + Noise(seed, 4000)));
    const Load load = LoadHere();
    EXPECT_TRUE(EndedCleanly(load));
    if (load.ending != Ending::kShown) {
      EXPECT_THAT(known, ::testing::Contains(load.text));
    }
  }
  ASSERT_TRUE(WriteWholeFile(Path(), Noise(7, 3000)));
  const Load seven = LoadHere();
  ASSERT_EQ(seven.ending, Ending::kMessage);
  ExpectWholeStartEnds(dir_.Path(), seven.text);
}

TEST_F(PictureFileFaultsTest, NothingOrZerosAreAnUnknownBlockAtOnce) {
  for (const off_t size : {off_t{0}, off_t{200} << 20}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    // A hole in the file: 200 MB that cost no disk.
    const int fd = ::open(Path().c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    const Load load = LoadHere();
    EXPECT_EQ(load.ending, Ending::kMessage);
    EXPECT_EQ(load.text, kUnknownBlock);
    EXPECT_EQ(load.mode, ScreenMode::Text) << "refused before the screen changes";
    EXPECT_TRUE(EndedCleanly(load));
    ExpectWholeStartEnds(dir_.Path(), kUnknownBlock);
  }
}

TEST_F(PictureFileFaultsTest, ADirectoryOrAFifoIsRefusedWithoutWaiting) {
  std::filesystem::create_directory(Path());
  Load load = LoadHere();
  EXPECT_EQ(load.ending, Ending::kReport);
  EXPECT_EQ(load.text, "Bad file mode in OpenForReading");
  EXPECT_TRUE(EndedCleanly(load));
  ExpectWholeStartEnds(dir_.Path(), load.text);

  // No writer will ever come: a plain open or read would wait for ever.
  std::filesystem::remove(Path());
  ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
  load = LoadHere();
  EXPECT_EQ(load.ending, Ending::kReport);
  EXPECT_EQ(load.text, "Bad file mode in OpenForReading");
  EXPECT_TRUE(EndedCleanly(load));
  ExpectWholeStartEnds(dir_.Path(), load.text);
}

// Where the last data sub-block of a picture starts: no cut before it can be whole.
size_t LastSubBlock(const std::string& picture) {
  size_t at = 13 + 3 * (size_t{2} << (picture[10] & 7)) + 11;
  size_t last = at;
  while (at < picture.size() && picture[at] != 0) {
    last = at;
    at += 1 + static_cast<uint8_t>(picture[at]);
  }
  return last;
}

// Every cut of the whole title picture would take minutes in a sanitized debug build
// (each decodes up to 64000 pixels), so a corner of it is cut at every byte, and the real
// one at every byte of its header and of its last sub-block and with a stride in between.
TEST_F(PictureFileFaultsTest, ACornerOfTheTitleCutAtEveryByteEndsCleanly) {
  ASSERT_TRUE(WriteWholeFile(Path(), RealPicture()));
  const Load title = LoadHere();
  ASSERT_EQ(title.ending, Ending::kShown);
  const std::string corner = SmallPicture(title, 96, 32);
  ASSERT_GT(corner.size(), 900u);
  std::vector<size_t> cuts;
  for (size_t n = corner.size(); n-- > 0;) cuts.push_back(n);
  const size_t shortest_whole = ExpectEveryCutEndsCleanly(corner, cuts);
  EXPECT_GT(shortest_whole, LastSubBlock(corner));
  EXPECT_LE(shortest_whole, corner.size() - 2) << "the trailer and the closing zero are needed";
}

TEST_F(PictureFileFaultsTest, TheRealPictureCutThroughoutEndsCleanly) {
  const std::string real = RealPicture();
  const size_t last = LastSubBlock(real);
  const size_t data = 13 + 3 * 256 + 11;
  ASSERT_GT(last, data + 1000);
  std::vector<size_t> cuts;
  for (size_t n = real.size(); n-- > last;) cuts.push_back(n);
  // A prime stride, so that the cuts fall all over the sub-blocks.
  for (size_t n = last - 1; n > data + 2; n -= std::min<size_t>(97, n - data - 2)) cuts.push_back(n);
  for (size_t n = data + 3; n-- > 0;) cuts.push_back(n);
  const size_t shortest_whole = ExpectEveryCutEndsCleanly(real, cuts);
  EXPECT_GT(shortest_whole, last) << "the picture is whole at " << shortest_whole;
  EXPECT_LE(shortest_whole, real.size() - 2) << "the trailer and the closing zero are needed";
  RecordProperty("cuts", static_cast<int>(cuts.size()));
}

}  // namespace
}  // namespace qm
