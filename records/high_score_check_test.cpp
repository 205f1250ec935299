// The check after a game, seen through the bytes it leaves in "BrickDat.brk", the writes
// it makes and what it prints.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "records/high_score.h"
#include "tests/support/as_plain_user.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

std::string Enter() { return std::string(1, key::kEnter); }

std::vector<std::string> Letters(const std::string& name) {
  std::vector<std::string> keys;
  for (char c : name) keys.push_back(std::string(1, c));
  keys.push_back(Enter());
  return keys;
}

struct FileWrite {
  std::string name;
  int64_t position;
  std::string bytes;
  bool congratulated;  // the screen already said so when the bytes went down
};

class WatchingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void Attach(const Screen& screen, Keyboard& keyboard) override {
    screen_ = &screen;
    HeadlessHost::Attach(screen, keyboard);
  }
  void FileWritten(std::string_view name, int64_t position,
                   std::span<const uint8_t> bytes) override {
    std::string shown;
    for (const TextCell& cell : screen_->TextCells()) shown += static_cast<char>(cell.character);
    writes.push_back({std::string(name), position, std::string(bytes.begin(), bytes.end()),
                      shown.find("Congratulations!") != std::string::npos});
    HeadlessHost::FileWritten(name, position, bytes);
  }

  std::vector<FileWrite> writes;

 private:
  const Screen* screen_ = nullptr;
};

HeadlessOptions Options(const TempDir& dir, const std::vector<std::string>& keys) {
  HeadlessOptions options = OneKeyASecond(keys);
  options.directory = dir.Path();
  return options;
}

// The text screen as the game-over sequence leaves it for the check: cursor at row 8.
struct Desk : PcOn<WatchingHost> {
  Desk(const TempDir& dir, const std::vector<std::string>& keys) : PcOn(Options(dir, keys)) {
    pc.screen.MoveCursor(8, 1);
  }
  bool Blank() const {
    for (int row = 1; row <= kTextRows; ++row) {
      if (!Row(row).empty()) return false;
    }
    return true;
  }
};

std::string Record(const std::string& name, const std::string& score_text) {
  std::string name_field = name, score_field = score_text;
  name_field.resize(15, ' ');
  score_field.resize(10, ' ');
  return name_field + score_field;
}

TEST(HighScoreCheckTest, ANewRecordIsOneFlushedWriteOfNameAndScore) {
  TempDir dir;
  Desk desk(dir, Letters("Ann"));
  desk.pc.screen.SetTextColour(6);

  HighScoreCheck(desk.pc, 1284);

  const std::string expected = std::string("Ann") + std::string(12, ' ') + " 1284" + "     ";
  EXPECT_EQ(ReadWholeFile(dir.File(kHighScoreFileName)), expected);
  ASSERT_EQ(desk.host.writes.size(), 1u);
  EXPECT_EQ(desk.host.writes[0].name, kHighScoreFileName);
  EXPECT_EQ(desk.host.writes[0].position, 1);
  EXPECT_EQ(desk.host.writes[0].bytes, expected);
  EXPECT_FALSE(desk.host.writes[0].congratulated);

  EXPECT_EQ(desk.Row(8), "You have gotten a high score!");
  EXPECT_EQ(desk.Row(9), "Please enter your name!");
  EXPECT_EQ(desk.Row(10), "Ann");
  EXPECT_EQ(desk.Row(11), "Congratulations!");
  EXPECT_EQ(desk.Cell(8, 1).colour, 6);
  EXPECT_EQ(desk.Cell(9, 1).colour, 6);
  EXPECT_EQ(desk.Cell(11, 1).colour, 15);
  EXPECT_EQ(desk.pc.screen.CursorRow(), 12);
  // The game-over sequence closes it after its key wait.
  EXPECT_TRUE(desk.pc.files.IsOpen(1));
}

struct NameCase {
  const char* label;
  std::vector<std::string> keys;
  float score;
  std::string bytes;
};

class HighScoreNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(HighScoreNameTest, NameFieldIsPaddedToFifteen) {
  TempDir dir;
  Desk desk(dir, GetParam().keys);
  HighScoreCheck(desk.pc, GetParam().score);
  EXPECT_EQ(ReadWholeFile(dir.File(kHighScoreFileName)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HighScoreNameTest,
    testing::Values(NameCase{"EnterAtOnce", {Enter()}, 12, std::string(15, ' ') + " 12       "},
                    NameCase{"FifteenLetters", Letters("ABCDEFGHIJKLMNO"), 5,
                             "ABCDEFGHIJKLMNO 5        "},
                    NameCase{"Blanks", Letters(" x y "), 300, " x y            300      "}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

struct StoredCase {
  const char* label;
  std::optional<std::string> file;  // nothing: no file at all
  float stored;
};

// BrickDat.brk as the case has it, in a directory of its own.
class StoredScoreTest : public testing::TestWithParam<StoredCase> {
 protected:
  void SetUp() override {
    if (GetParam().file) {
      ASSERT_TRUE(WriteWholeFile(path, *GetParam().file));
    }
  }
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
};

TEST_P(StoredScoreTest, EqualScoreDoesNothing) {
  const StoredCase& c = GetParam();
  Desk desk(dir, {});
  desk.pc.keyboard.Type("q");

  HighScoreCheck(desk.pc, c.stored);

  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(ReadWholeFile(path), c.file.value_or(""));
  EXPECT_TRUE(desk.host.writes.empty());
  EXPECT_TRUE(desk.Blank());
  EXPECT_EQ(desk.pc.keyboard.Queued(), 1u);
  EXPECT_TRUE(desk.pc.files.IsOpen(1));
}

TEST_P(StoredScoreTest, OneMoreIsANewRecord) {
  const StoredCase& c = GetParam();
  Desk desk(dir, {Enter()});

  HighScoreCheck(desk.pc, c.stored + 1);

  const std::string bytes = ReadWholeFile(path);
  ASSERT_EQ(bytes.size(), 25u);
  EXPECT_EQ(bytes.substr(0, 15), std::string(15, ' '));
  EXPECT_EQ(TextToNumber(bytes.substr(15)), c.stored + 1);
  EXPECT_EQ(desk.Row(11), "Congratulations!");
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredScoreTest,
    testing::Values(
        StoredCase{"NoFile", std::nullopt, 0}, StoredCase{"Empty", "", 0},
        StoredCase{"NameOnly", "Zed", 0},
        StoredCase{"ShortScore", "Zed            " + std::string(" 5"), 5},
        StoredCase{"Record", Record("Bob", " 1284"), 1284},
        StoredCase{"ExponentForm", Record("Bob", " 1E+07"), 1e7f},
        StoredCase{"EightDigits", Record("Bob", " 12345678"), 12345678},
        StoredCase{"ZeroBytes", "Bob            " + std::string(10, '\0'), 0},
        StoredCase{"Garbage", std::string("\xff\x00\x13zz%%&&**((::)Q9#\t\x7f~|}{a\x01", 25), 0}),
    [](const testing::TestParamInfo<StoredCase>& info) { return info.param.label; });

struct BigScoreCase {
  const char* label;
  float score;
  const char* field;
  float stands_against;  // the score that no longer beats it
};

class BigScoreTest : public testing::TestWithParam<BigScoreCase> {};

TEST_P(BigScoreTest, ReplacesTheWholeRecordAndReadsBack) {
  const BigScoreCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  ASSERT_TRUE(WriteWholeFile(path, Record("Bob", " 1284")));
  {
    Desk desk(dir, Letters("Ann"));
    HighScoreCheck(desk.pc, c.score);
  }
  EXPECT_EQ(ReadWholeFile(path), Record("Ann", c.field));

  Desk again(dir, {});
  HighScoreCheck(again.pc, c.stands_against);
  EXPECT_TRUE(again.host.writes.empty());
  EXPECT_TRUE(again.Blank());
}

INSTANTIATE_TEST_SUITE_P(
    Scores, BigScoreTest,
    testing::Values(BigScoreCase{"EightDigits", 12345678, " 12345678", 12345678},
                    BigScoreCase{"NineDigits", 987654336, " 987654336", 987654336},
                    BigScoreCase{"TenDigits", 2e9f, " 999999999", 1e9f}),
    [](const testing::TestParamInfo<BigScoreCase>& info) { return info.param.label; });

TEST(HighScoreCheckTest, AReadOnlyFileIsReadButRefusesTheNewRecord) {
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  const std::string kept = Record("Bob", " 1284");
  ASSERT_TRUE(WriteWholeFile(path, kept));
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  AsPlainUser plain;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) GTEST_SKIP() << "this user may write any file";

  Desk desk(dir, Letters("Zoe"));
  AwardScreen(desk.pc);
  EXPECT_EQ(desk.Row(4), kept + std::string(2, '\0'));

  desk.pc.screen.MoveCursor(8, 1);
  HighScoreCheck(desk.pc, 1284);
  EXPECT_TRUE(desk.Row(8).empty());
  desk.pc.files.CloseAllFiles();

  try {
    HighScoreCheck(desk.pc, 5000);
    ADD_FAILURE() << "the record was written";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.message, "Permission denied");
    EXPECT_EQ(error.place, "WriteBytesAt");
  }
  EXPECT_EQ(desk.Row(10), "Zoe");
  EXPECT_TRUE(desk.Row(11).empty());
  EXPECT_TRUE(desk.host.writes.empty());
  EXPECT_EQ(ReadWholeFile(path), kept);
}

}  // namespace
}  // namespace qm
