// The check after a game, seen through the bytes it leaves in "BrickDat.brk", the writes
// it makes and what it prints.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kit/disk_files.h"
#include "platform/number_text.h"
#include "records/high_score.h"
#include "tests/support/as_plain_user.h"
#include "tests/support/held_lock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

// Plays HighScoreCheck() on a test PC whose directory is a fresh temporary one, then compares the
// file's bytes, the recorded writes and the screen rows with what the stored score calls for. A
// test puts the file in place first, builds a Desk with the keys for the name, and runs the check.
// Callbacks set for 3.5 s run inside the check while the name is being typed, which is how another
// game or program gets to change or lock the file between the first reading of the score and the
// write.
std::string Enter() { return std::string(1, key::kEnter); }

// The closing Enter is added here, so "Ann" makes four keys: letters at 1, 2 and 3 s and Enter at
// 4 s. The callbacks at 3.5 s depend on a name of three letters.
std::vector<std::string> Letters(const std::string& name) {
  std::vector<std::string> keys;
  for (char c : name) keys.push_back(std::string(1, c));
  keys.push_back(Enter());
  return keys;
}

struct FileWrite {
  std::string name;
  // Counted from 1, as the file functions count, so a write of the whole record has position 1.
  int64_t position;
  std::string bytes;
  bool congratulated;  // the screen already said so when the bytes went down
};

// Keeps a list of the file writes together with what the screen showed at that moment, which is
// how a test can tell the order of the write and the congratulation. Both overrides pass the call
// on to HeadlessHost.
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
    // The cells are joined into one string without row breaks; the message is found because it
    // stands on a single row.
    for (const TextCell& cell : screen_->TextCells()) shown += static_cast<char>(cell.character);
    writes.push_back({std::string(name), position, std::string(bytes.begin(), bytes.end()),
                      shown.find("Congratulations!") != std::string::npos});
    HeadlessHost::FileWritten(name, position, bytes);
  }

  std::vector<FileWrite> writes;

 private:
  // Not owned, and null until Attach() has run; FileWritten() uses it without a check, so the host
  // must be attached before the first write.
  const Screen* screen_ = nullptr;
};

HeadlessOptions Options(const TempDir& dir, const std::vector<std::string>& keys) {
  HeadlessOptions options = OneKeyASecond(keys);
  // The check opens the file by its bare name, so this directory decides which file it finds.
  options.directory = dir.Path();
  return options;
}

// The text screen as the game-over sequence leaves it for the check: cursor at row 8.
struct Desk : PcOn<WatchingHost> {
  Desk(const TempDir& dir, const std::vector<std::string>& keys) : PcOn(Options(dir, keys)) {
    // From row 8 the two prompts take rows 8 and 9, the typed name row 10 and the outcome row 11.
    // The row numbers in the tests below follow from this.
    pc.screen.MoveCursor(8, 1);
  }
  bool Blank() const {
    for (int row = 1; row <= kTextRows; ++row) {
      if (!Row(row).empty()) return false;
    }
    return true;
  }
};

// Builds the 25 expected bytes without HighScoreRecord(), so that an error in the padding there
// cannot hide in the expectation. Record("Bob", " 1284") is "Bob", 12 blanks, " 1284" and 5
// blanks. Longer texts are cut to 15 and 10.
std::string Record(const std::string& name, const std::string& score_text) {
  std::string name_field = name, score_field = score_text;
  name_field.resize(15, ' ');
  score_field.resize(10, ' ');
  return name_field + score_field;
}

TEST(HighScoreCheckTest, ANewRecordIsOneFlushedWriteOfNameAndScore) {
  TempDir dir;
  Desk desk(dir, Letters("Ann"));
  // The prompts are printed in the colour the caller left. The name field then sets 15 and leaves
  // it set, which is why the congratulation below has 15 and not 6.
  desk.pc.screen.SetTextColour(6);

  HighScoreCheck(desk.pc, 1284);

  const std::string expected = std::string("Ann") + std::string(12, ' ') + " 1284" + "     ";
  EXPECT_EQ(ReadWholeFile(dir.File(kHighScoreFileName)), expected);
  // A single write holding both fields means the file never has the new name beside the old score,
  // and it comes before the congratulation, so the player is not told of a record that failed to
  // be written.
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

// An empty name still makes a record, 15 letters leave no padding so that the blank before the 5
// belongs to the score text, and blanks typed around a name are kept.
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
  // The number the file's score text should be read as; a missing, short or unreadable text counts
  // as 0.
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
  // Initialised from dir, so it must stay declared after it.
  const std::string path = dir.File(kHighScoreFileName);
};

TEST_P(StoredScoreTest, EqualScoreDoesNothing) {
  const StoredCase& c = GetParam();
  Desk desk(dir, {});
  // The key must still be queued at the end, which shows that the name field was not opened.
  desk.pc.keyboard.Type("q");

  HighScoreCheck(desk.pc, c.stored);

  // In the case without a file, opening it is enough to create it, empty; no bytes are written for
  // a score that does not win.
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

  // The stored scores used here are below 2^24 = 16777216, where a float still holds every whole
  // number, so adding 1 really gives a higher score.
  HighScoreCheck(desk.pc, c.stored + 1);

  const std::string bytes = ReadWholeFile(path);
  // Short files grow to the full record: the three bytes of "Zed" become 25.
  ASSERT_EQ(bytes.size(), 25u);
  EXPECT_EQ(bytes.substr(0, 15), std::string(15, ' '));
  EXPECT_EQ(TextToNumber(bytes.substr(15)), c.stored + 1);
  EXPECT_EQ(desk.Row(11), "Congratulations!");
}

// ShortScore ends after two of its ten score bytes and still reads as 5. Garbage is given with its
// length because it holds a zero byte, which would otherwise end the string early.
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
    // The inner block ends the first PC before the second opens the same file, so the second check
    // sees only what the file holds. The second Desk also has a new host, with an empty list of
    // writes.
    Desk desk(dir, Letters("Ann"));
    HighScoreCheck(desk.pc, c.score);
  }
  EXPECT_EQ(ReadWholeFile(path), Record("Ann", c.field));

  Desk again(dir, {});
  HighScoreCheck(again.pc, c.stands_against);
  EXPECT_TRUE(again.host.writes.empty());
  EXPECT_TRUE(again.Blank());
}

// 987654336 is a multiple of 64, the step between floats of that size, so it is held exactly. 2e9
// has no room and is stored as 999999999, which reads back as the float 1e9; a later score of 1e9
// therefore only equals it and does not win.
INSTANTIATE_TEST_SUITE_P(
    Scores, BigScoreTest,
    testing::Values(BigScoreCase{"EightDigits", 12345678, " 12345678", 12345678},
                    BigScoreCase{"NineDigits", 987654336, " 987654336", 987654336},
                    BigScoreCase{"TenDigits", 2e9f, " 999999999", 1e9f}),
    [](const testing::TestParamInfo<BigScoreCase>& info) { return info.param.label; });

// A score text past the range of a single is the largest score there is: no game beats
// it and none stops on it, and the award screen shows its bytes as they stand.
TEST(HighScoreCheckTest, AStoredScorePastASingleIsBeatenByNoneAndStopsNoGame) {
  struct Case {
    const char* label;
    std::string score_text;
    float score;
    bool beaten;
  };
  // The largest float is about 3.403E+38. So 3.5E+38 reads as infinity, which even that float does
  // not beat, while 3.4E+38 is an ordinary number just below it. A D exponent counts like an E,
  // and -1E+39 becomes minus infinity, which a score of 0 beats.
  const std::vector<Case> cases = {
      {"OneE39", " 1E+39", 987654336, false},
      {"OneE39AgainstTheLargestSingle", " 1E+39", std::numeric_limits<float>::max(), false},
      {"JustPastTheLargestSingle", " 3.5E+38", std::numeric_limits<float>::max(), false},
      {"JustBelowTheLargestSingle", " 3.4E+38", std::numeric_limits<float>::max(), true},
      {"OneD99", "1D99", 987654336, false},
      {"MinusOneE39", "-1E+39", 0, true},
      // In range it is the number it says.
      {"OneE38", " 1E+38", 987654336, false},
      {"OneE38AgainstTheLargestSingle", " 1E+38", std::numeric_limits<float>::max(), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File(kHighScoreFileName);
    const std::string kept = Record("Bob", c.score_text);
    ASSERT_TRUE(WriteWholeFile(path, kept));
    Desk desk(dir, Letters("Ann"));
    AwardScreen(desk.pc);
    // The row shows the 25 bytes of the record unchanged, with two zero bytes behind them.
    EXPECT_EQ(desk.Row(4), kept + std::string(2, '\0')) << c.label;

    // The award screen's text would make Blank() fail, and its printing moved the cursor, so both
    // are put back as the check expects them.
    desk.pc.screen.ClearScreen();
    desk.pc.screen.MoveCursor(8, 1);
    HighScoreCheck(desk.pc, c.score);
    if (c.beaten) {
      EXPECT_EQ(desk.Row(11), "Congratulations!") << c.label;
      EXPECT_EQ(ReadWholeFile(path).substr(0, 3), "Ann") << c.label;
    } else {
      EXPECT_TRUE(desk.Blank()) << c.label;
      EXPECT_TRUE(desk.host.writes.empty()) << c.label;
      EXPECT_EQ(ReadWholeFile(path), kept) << c.label;
    }
  }
}

// Another game in the same folder, or anything else, writes the record while this one's
// name is typed.
struct MeanwhileCase {
  const char* label;
  std::string before;                                    // the file at the start
  std::function<void(const TempDir& dir)> meanwhile;     // at 3.5 s, before the Enter at 4 s
  bool written;                                          // this game's 580 is still the best
};

// googletest finds this by its name and argument type and uses it when it prints a parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const MeanwhileCase& c, std::ostream* out) { *out << c.label; }

// A whole other check, with its own PC, beating the stored score with `score`.
void AnotherGame(const TempDir& dir, float score) {
  // This game plays from start to end inside the callback of the first one, on its own clock and
  // screen, and has finished before the first game's Enter.
  Desk other(dir, Letters("Bea"));
  HighScoreCheck(other.pc, score);
  // If the other game had not written, the case would test nothing.
  ASSERT_EQ(other.host.writes.size(), 1u);
}

// This game's score is 580 and only a strictly higher one wins: against 580 or 581 it loses,
// against 579 it is written. A file removed or emptied reads as 0 and is beaten, while " 1E+39"
// reads as infinity and is not.
const MeanwhileCase kMeanwhile[] = {
    {"NothingHappens", "", [](const TempDir&) {}, true},
    {"AHigherRecord", "", [](const TempDir& d) { AnotherGame(d, 1644); }, false},
    {"TheSameScore", "", [](const TempDir& d) { AnotherGame(d, 580); }, false},
    {"OneMore", "", [](const TempDir& d) { AnotherGame(d, 581); }, false},
    {"OneLess", "", [](const TempDir& d) { AnotherGame(d, 579); }, true},
    {"AHigherRecordOverAnOldOne", Record("Cy", " 12"),
     [](const TempDir& d) { AnotherGame(d, 1644); }, false},
    // The file replaced, as an editor saves it, rather than rewritten in place.
    {"ABetterFileInItsPlace", "",
     [](const TempDir& d) {
       ASSERT_TRUE(WriteWholeFile(d.File("new"), Record("Dee", " 9000")));
       // The rename puts a different file under the name, while the game's open file 1 still
       // refers to the old one. The 9000 is seen only if the game opens the file again by its
       // name.
       std::filesystem::rename(d.File("new"), d.File(kHighScoreFileName));
     },
     false},
    {"AWorseFileInItsPlace", Record("Cy", " 12"),
     [](const TempDir& d) {
       ASSERT_TRUE(WriteWholeFile(d.File("new"), Record("Dee", " 100")));
       // Here the new file's 100 is beaten, and the record has to land in this file and not in the
       // one that was open before.
       std::filesystem::rename(d.File("new"), d.File(kHighScoreFileName));
     },
     true},
    {"Removed", Record("Cy", " 12"),
     [](const TempDir& d) { std::filesystem::remove(d.File(kHighScoreFileName)); }, true},
    {"EmptiedMeanwhile", Record("Cy", " 12"),
     [](const TempDir& d) { ASSERT_TRUE(WriteWholeFile(d.File(kHighScoreFileName), "")); }, true},
    {"DamagedMeanwhile", "",
     [](const TempDir& d) {
       ASSERT_TRUE(WriteWholeFile(d.File(kHighScoreFileName), Record("Bea", " 1E+39")));
     },
     false},
};

class MeanwhileTest : public testing::TestWithParam<MeanwhileCase> {};

TEST_P(MeanwhileTest, TheScoreIsReadAgainBeforeTheWriteAndWrittenOnlyIfStillBeaten) {
  const MeanwhileCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  ASSERT_TRUE(WriteWholeFile(path, c.before));
  Desk desk(dir, Letters("Ann"));
  std::string between;
  desk.host.ShotAt(3.5, [&](const FrameImage&) {
    c.meanwhile(dir);
    // The bytes as the other party left them; when this game loses, the file must still hold
    // exactly these at the end.
    between = ReadWholeFile(path);
  });

  HighScoreCheck(desk.pc, 580);

  EXPECT_EQ(desk.Row(8), "You have gotten a high score!");
  EXPECT_EQ(desk.Row(10), "Ann");
  if (c.written) {
    EXPECT_EQ(desk.Row(11), "Congratulations!");
    EXPECT_EQ(desk.host.writes.size(), 1u);
    // Into the file that stands under the name by then.
    EXPECT_EQ(ReadWholeFile(path), Record("Ann", " 580"));
  } else {
    // In the place and the colour of the congratulation, and nothing written.
    EXPECT_EQ(desk.Row(11), "Too late! Someone beat it meanwhile!");
    EXPECT_EQ(desk.Cell(11, 1).colour, 15);
    EXPECT_EQ(desk.pc.screen.CursorRow(), 12);
    EXPECT_TRUE(desk.host.writes.empty());
    EXPECT_EQ(ReadWholeFile(path), between);
  }
  EXPECT_TRUE(desk.pc.files.IsOpen(1));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MeanwhileTest, testing::ValuesIn(kMeanwhile),
    [](const testing::TestParamInfo<MeanwhileCase>& info) { return info.param.label; });

// Another program takes the lock before this game's Enter (at 4 s), may write a record
// of its own, and lets go: the game waits for as long as it holds the lock, however long
// that is, tells the host once the wait has lasted 2 s, and reads the record again only
// under the lock.
struct HolderCase {
  const char* label;
  double lets_go_at;                 // script seconds
  std::optional<std::string> wrote;  // what the holder put down before it let go
  bool told;                         // the host was told of the wait
  bool written;                      // the game's record went down after it
};

const HolderCase kHolders[] = {
    {"LetsGoWithinTheWait", 4.5, std::nullopt, false, true},
    {"WritesABetterOneAndLetsGo", 4.5, Record("Bea", " 1644"), false, false},
    {"WritesAWorseOneAndLetsGo", 4.5, Record("Cy", " 12"), false, true},
    {"StallsPastThePatience", 9.0, std::nullopt, true, true},
    {"StallsAndThenWritesABetterOne", 9.0, Record("Bea", " 1792"), true, false},
    {"StallsAndThenWritesAWorseOne", 9.0, Record("Cy", " 12"), true, true},
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.label; }

class LockHolderTest : public testing::TestWithParam<HolderCase> {};

// The time of a trace line ("6.001230 notice ..."), and its text after the time.
std::pair<double, std::string> TraceParts(const std::string& line) {
  const size_t space = line.find(' ');
  return {std::stod(line.substr(0, space)), line.substr(space + 1)};
}

TEST_P(LockHolderTest, TheGameWaitsWhileTheLockIsHeldAndReadsWhatItsHolderLeft) {
  const HolderCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  Desk desk(dir, Letters("Ann"));
  std::vector<std::string> trace;
  desk.host.OnTrace([&](const std::string& line) { trace.push_back(line); });
  std::optional<HeldLock> lock;
  desk.host.ShotAt(3.5, [&](const FrameImage&) { EXPECT_TRUE(lock.emplace(path).Held()); });
  desk.host.ShotAt(c.lets_go_at, [&](const FrameImage&) {
    if (c.wrote) {
      EXPECT_EQ(::pwrite(lock->fd(), c.wrote->data(), c.wrote->size(), 0), 25);
    }
    lock.reset();
  });

  HighScoreCheck(desk.pc, 580);

  std::vector<std::pair<double, std::string>> notices, writes;
  for (const std::string& line : trace) {
    auto parts = TraceParts(line);
    if (parts.second.starts_with("notice")) notices.push_back(parts);
    if (parts.second.starts_with("write")) writes.push_back(parts);
  }
  if (c.told) {
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].second, "notice waiting for another game to finish with the record");
    EXPECT_GE(notices[0].first, 6.0);
    EXPECT_LT(notices[0].first, 6.1);
    // Gone once the lock is the game's.
    EXPECT_EQ(notices[1].second, "notice");
    EXPECT_GE(notices[1].first, c.lets_go_at);
  } else {
    EXPECT_TRUE(notices.empty());
  }
  if (c.written) {
    EXPECT_EQ(desk.Row(11), "Congratulations!");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_GE(writes[0].first, c.lets_go_at);
    EXPECT_EQ(ReadWholeFile(path), Record("Ann", " 580"));
  } else {
    EXPECT_EQ(desk.Row(11), "Too late! Someone beat it meanwhile!");
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(ReadWholeFile(path), *c.wrote);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LockHolderTest, testing::ValuesIn(kHolders),
    [](const testing::TestParamInfo<HolderCase>& info) { return info.param.label; });

// A program that ends while it waits (the window closed, the run's time up) ends at once
// and takes the notice with it.
TEST(HighScoreCheckTest, AnEndDuringTheWaitEndsItAndItsNotice) {
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  HeadlessOptions options = Options(dir, Letters("Ann"));
  options.until = 7;
  HeadlessHost host(options);
  Platform pc(host);
  pc.screen.MoveCursor(8, 1);
  std::vector<std::string> trace;
  host.OnTrace([&](const std::string& line) { trace.push_back(line); });
  std::optional<HeldLock> lock;
  host.ShotAt(3.5, [&](const FrameImage&) { EXPECT_TRUE(lock.emplace(path).Held()); });

  EXPECT_THROW(HighScoreCheck(pc, 580), HeadlessTimeUp);

  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(TraceParts(trace[trace.size() - 2]).second,
            "notice waiting for another game to finish with the record");
  EXPECT_EQ(TraceParts(trace.back()).second, "notice");
  EXPECT_EQ(ReadWholeFile(path), "");
}

// Three games in one folder beat the record at once; whichever takes the lock first
// stalls with it, before its write, until the other two have waited 5 s of their own
// time. Whatever their order, the best score is the one kept, in 25 good bytes, and
// each game says what became of its own.
class Race {
 public:
  static constexpr int kStalledTries = 500;  // 5 s of a waiter's time, a try each 10 ms

  // The disk as the game sees it, but the first write stalls until the others have
  // waited long enough.
  class StallingDisk : public DiskFiles {
   public:
    StallingDisk(std::string directory, Race& race)
        : DiskFiles(std::move(directory)), race_(race) {}
    FileStatus WriteAt(int handle, int64_t offset, std::string_view bytes) override {
      if (!race_.stalled_.exchange(true)) {
        std::unique_lock<std::mutex> hold(race_.mutex_);
        race_.waited_.wait(hold, [this] { return race_.LongEnough(); });
      }
      return DiskFiles::WriteAt(handle, offset, bytes);
    }

   private:
    Race& race_;
  };

  class RacingHost : public HeadlessHost {
   public:
    RacingHost(HeadlessOptions options, Race& race, size_t game)
        : HeadlessHost(std::move(options)), race_(race), game_(game) {}
    void WaitForLock(double t) override {
      {
        const std::lock_guard<std::mutex> hold(race_.mutex_);
        ++race_.tries_[game_];
      }
      race_.waited_.notify_all();
      HeadlessHost::WaitForLock(t);
    }
    void LockWaitNotice(std::string_view notice) override {
      if (!notice.empty()) race_.told_[game_] = true;
      HeadlessHost::LockWaitNotice(notice);
    }

   private:
    Race& race_;
    size_t game_;
  };

  struct Game {
    Game(HeadlessOptions options, Race& race, size_t game)
        : host(std::move(options), race, game), pc(host) {
      pc.screen.MoveCursor(8, 1);
    }
    RacingHost host;
    Platform pc;
  };

  // The two games that did not take the lock first have tried it for 5 s each.
  bool LongEnough() const {
    int long_waiters = 0;
    for (int tries : tries_) long_waiters += tries >= kStalledTries ? 1 : 0;
    return long_waiters >= 2;
  }

  std::atomic<bool> stalled_ = false;
  std::mutex mutex_;
  std::condition_variable waited_;
  std::array<int, 3> tries_{};
  std::array<std::atomic<bool>, 3> told_{};
};

TEST(HighScoreCheckTest, ThreeGamesRacingWithAStalledHolderKeepTheBestScore) {
  const std::array<std::string, 3> names = {"Ann", "Bea", "Cy"};
  const std::array<std::array<float, 3>, 3> rounds = {
      {{580, 1792, 315}, {1792, 315, 580}, {315, 580, 1792}}};
  for (const std::array<float, 3>& scores : rounds) {
    TempDir dir;
    Race race;
    std::vector<std::unique_ptr<Race::StallingDisk>> disks;
    std::vector<std::unique_ptr<Race::Game>> games;
    for (size_t i = 0; i < 3; ++i) {
      disks.push_back(std::make_unique<Race::StallingDisk>(dir.Path(), race));
      HeadlessOptions options = Options(dir, Letters(names[i]));
      options.files = disks.back().get();
      games.push_back(std::make_unique<Race::Game>(options, race, i));
    }
    std::vector<std::jthread> players;
    for (size_t i = 0; i < 3; ++i) {
      players.emplace_back([&, i] { HighScoreCheck(games[i]->pc, scores[i]); });
    }
    players.clear();  // joined

    const size_t best = static_cast<size_t>(
        std::max_element(scores.begin(), scores.end()) - scores.begin());
    const std::string kept = ReadWholeFile(dir.File(kHighScoreFileName));
    EXPECT_EQ(kept, Record(names[best], NumberToText(scores[best])))
        << scores[0] << " " << scores[1] << " " << scores[2];
    EXPECT_EQ(kept.size(), 25u);
    EXPECT_EQ(RowOfCells(games[best]->pc.screen, 11), "Congratulations!");
    int told = 0;
    for (size_t i = 0; i < 3; ++i) told += race.told_[i] ? 1 : 0;
    EXPECT_GE(told, 2) << "the waiters were told why the game stood";
  }
}

// Where the files have no locks at all, the record goes down as it did before there
// were any: there is no one to wait for.
TEST(HighScoreCheckTest, WithoutLocksTheRecordIsWrittenAtOnce) {
  class NoLocks : public DiskFiles {
   public:
    using DiskFiles::DiskFiles;
    FileLockState TryLock(int handle) override {
      (void)handle;
      return FileLockState::kNoLocks;
    }
  };
  TempDir dir;
  NoLocks disk(dir.Path());
  HeadlessOptions options = Options(dir, Letters("Ann"));
  options.files = &disk;
  PcOn<WatchingHost> desk(options);
  desk.pc.screen.MoveCursor(8, 1);

  HighScoreCheck(desk.pc, 580);

  EXPECT_EQ(desk.Row(11), "Congratulations!");
  ASSERT_EQ(desk.host.writes.size(), 1u);
  EXPECT_EQ(ReadWholeFile(dir.File(kHighScoreFileName)), Record("Ann", " 580"));
}

TEST(HighScoreCheckTest, AReadOnlyFileIsReadButRefusesTheNewRecord) {
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  const std::string kept = Record("Bob", " 1284");
  ASSERT_TRUE(WriteWholeFile(path, kept));
  // The directory has to stay open to other users, or the plain user could not reach the file at
  // all.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  AsPlainUser plain;
  // Mode 0444 does not hold back a user with root's rights. AT_EACCESS asks about the effective
  // user, the one that opening the file goes by.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) GTEST_SKIP() << "this user may write any file";

  Desk desk(dir, Letters("Zoe"));
  AwardScreen(desk.pc);
  EXPECT_EQ(desk.Row(4), kept + std::string(2, '\0'));

  desk.pc.screen.MoveCursor(8, 1);
  HighScoreCheck(desk.pc, 1284);
  EXPECT_TRUE(desk.Row(8).empty());
  // The check above only tied and returned with file 1 still open; it is closed before the next
  // check opens that number again.
  desk.pc.files.CloseAllFiles();

  try {
    // The open and the reading succeed on a read-only file, so the refusal comes only with the
    // write, after the name has been typed. Row 10 then shows the name and row 11 neither outcome.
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
