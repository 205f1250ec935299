// BrickDat.brk in every strange state a player's disk can leave it in: the award screen
// and a game that beats the stored score either do what they always do or end with the
// error report and status 1, and a refused write leaves the file as it was.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "records/high_score.h"
#include "tests/support/as_plain_user.h"
#include "tests/support/key_script.h"
#include "tests/support/run_command.h"
#include "tests/support/run_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

constexpr const char* kReportPrompt = "Hit any key to return to system";
// Control codes (escape, bell, backspace, line ends, end of file), bytes above 127, and a
// score field that opens with no digit: what a damaged sector might hold.
const std::string kGarbage("\x01\xfe\x1b[2J\x07\x0d\x0a\x09\x7f\x80\xb2\x9b\xe4\xf7"
                           "\xfe-.E+\x01\x1a\x0c\x15\xf0",
                           25);

// The start of the game-over tune of the game with no key; the same in every directory,
// since the check that reads the file comes after it.
double TuneStart() {
  static const double start = GameOverTuneStart({.keys = kFastestGame, .until = 600});
  return start;
}

// What stands under the record's name: enough to tell that nothing touched it.
struct Snapshot {
  std::string kind;  // "missing", "file", "directory", "link"
  std::string content;  // a file's bytes, a link's target, a directory's entry count
  mode_t mode = 0;
  bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out) {
  *out << s.kind << " mode " << std::oct << (s.mode & 07777) << std::dec << ", ";
  if (s.kind != "file") {
    *out << s.content;
    return;
  }
  *out << s.content.size() << " bytes:";
  for (size_t i = 0; i < s.content.size() && i < 32; ++i) {
    *out << ' ' << std::hex << std::setw(2) << std::setfill('0')
         << (static_cast<unsigned>(s.content[i]) & 0xFF) << std::dec;
  }
}

// The game creates its record file for everyone to read, as far as the umask lets it.
mode_t CreatedMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return S_IFREG | (0644 & ~mask);
}

Snapshot Take(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return {"missing", "", 0};
  if (S_ISLNK(info.st_mode)) {
    return {"link", std::filesystem::read_symlink(path).string(), info.st_mode};
  }
  if (S_ISDIR(info.st_mode)) {
    const auto entries = std::distance(std::filesystem::directory_iterator(path),
                                       std::filesystem::directory_iterator());
    return {"directory", std::to_string(entries), info.st_mode};
  }
  return {"file", ReadWholeFile(path), info.st_mode};
}

// Each cell of the row draws the glyph of its byte, in one colour on the menu's red; the
// rest of the row is empty. Compared with the font itself, so that control codes and
// bytes above 127 count as much as letters.
testing::AssertionResult RowShows(const FrameImage& shot, int row, const std::string& bytes) {
  constexpr uint8_t kCellRed = 4;
  std::optional<uint8_t> ink;
  for (int column = 0; column < kTextColumns; ++column) {
    const uint8_t code =
        column < static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[column]) : 0;
    for (int j = 0; j < 16; ++j) {
      for (int i = 0; i < 9; ++i) {
        const uint8_t p = shot.At(9 * column + i, 16 * (row - 1) + j);
        const bool drawn = TextCellDot(code, i, j);
        if (drawn && !ink) ink = p;
        if (drawn ? (p != *ink || p == kCellRed) : p != kCellRed) {
          return testing::AssertionFailure() << "row " << row << " column " << column + 1
                                             << " does not show byte " << unsigned{code};
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// How a case leaves the program: on with the record, or the error report at the file's
// open (before the name is asked for) or at the write (after it was typed).
enum class Refused { kNever, kAtOpen, kAtWrite };

struct RecordFileCase {
  const char* label;
  // Lays out BrickDat.brk (`path`) in the game's directory (`dir`).
  void (*make)(const std::string& dir, const std::string& path);
  bool as_plain_user;  // for refusals that root would walk through
  Refused award;
  Refused game;
  std::string report;  // the first line of the error report, when there is one
  rlim_t size_limit = RLIM_INFINITY;  // how long the run may make any file
};

void PrintTo(const RecordFileCase& c, std::ostream* out) { *out << c.label; }

void Write(const std::string& path, const std::string& bytes) {
  if (!WriteWholeFile(path, bytes)) ADD_FAILURE() << "cannot write " << path;
}

void Mode(const std::string& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << path;
}

// The plain user may write the record but not the directory it stands in.
void GiveToPlainUser(const std::string& path) {
  if (::geteuid() == 0 && ::chown(path.c_str(), AsPlainUser::kNobody, AsPlainUser::kNobody) != 0) {
    ADD_FAILURE() << "cannot chown " << path;
  }
}

std::string OneMegabyte() {
  std::string bytes = kBob;
  bytes.resize(1 << 20, 'Z');
  return bytes;
}

const RecordFileCase kCases[] = {
    {"Missing", [](const std::string&, const std::string&) {}, false, Refused::kNever,
     Refused::kNever, ""},
    {"Empty", [](const std::string&, const std::string& path) { Write(path, ""); }, false,
     Refused::kNever, Refused::kNever, ""},
    {"ThreeBytes", [](const std::string&, const std::string& path) { Write(path, "Bob"); },
     false, Refused::kNever, Refused::kNever, ""},
    {"ARecord", [](const std::string&, const std::string& path) { Write(path, kBob); }, false,
     Refused::kNever, Refused::kNever, ""},
    {"Garbage", [](const std::string&, const std::string& path) { Write(path, kGarbage); },
     false, Refused::kNever, Refused::kNever, ""},
    // The record is rewritten in place and the rest of the file kept.
    {"OneMegabyte",
     [](const std::string&, const std::string& path) { Write(path, OneMegabyte()); }, false,
     Refused::kNever, Refused::kNever, ""},
    {"ReadOnly",
     [](const std::string&, const std::string& path) {
       Write(path, kBob);
       Mode(path, 0444);
     },
     true, Refused::kNever, Refused::kAtWrite, "Permission denied in WriteBytesAt"},
    {"ADirectory",
     [](const std::string&, const std::string& path) { std::filesystem::create_directory(path); },
     false, Refused::kAtOpen, Refused::kAtOpen, "Bad file mode in OpenBinaryFile"},
    // Every write to /dev/full fails with a full disk; reads give zero bytes.
    {"DiskFull",
     [](const std::string&, const std::string& path) {
       std::filesystem::create_symlink("/dev/full", path);
     },
     false, Refused::kNever, Refused::kAtWrite, "Disk full in WriteBytesAt"},
    {"MissingInAnUnwritableDirectory",
     [](const std::string& dir, const std::string&) { Mode(dir, 0555); }, true,
     Refused::kAtOpen, Refused::kAtOpen, "Permission denied in OpenBinaryFile"},
    // The disk fills up in mid-record: the write stops short of its 25 bytes.
    {"FirstRecordOnADiskThatFillsUp",
     [](const std::string&, const std::string& path) { Write(path, ""); }, false,
     Refused::kNever, Refused::kAtWrite, "Disk full in WriteBytesAt", 10},
    {"ThreeBytesOnADiskThatFillsUp",
     [](const std::string&, const std::string& path) { Write(path, "Bob"); }, false,
     Refused::kNever, Refused::kAtWrite, "Disk full in WriteBytesAt", 10},
    // Rewriting in place needs no right on the directory.
    // Someone else's link in the player's folder is never followed, to where it points or
    // to where it would make a file; the player's own link that points nowhere makes none.
    {"SomeoneElsesLink",
     [](const std::string& dir, const std::string& path) {
       Write(dir + "/private", kBob);
       GiveToPlainUser(dir + "/private");
       std::filesystem::create_symlink(dir + "/private", path);
     },
     true, Refused::kAtOpen, Refused::kAtOpen, "Permission denied in OpenBinaryFile"},
    {"SomeoneElsesDanglingLink",
     [](const std::string& dir, const std::string& path) {
       std::filesystem::create_symlink(dir + "/private", path);
     },
     true, Refused::kAtOpen, Refused::kAtOpen, "Permission denied in OpenBinaryFile"},
    {"MyDanglingLink",
     [](const std::string& dir, const std::string& path) {
       std::filesystem::create_symlink(dir + "/private", path);
     },
     false, Refused::kAtOpen, Refused::kAtOpen, "File not found in OpenBinaryFile"},
    {"ARecordInAnUnwritableDirectory",
     [](const std::string& dir, const std::string& path) {
       Write(path, kBob);
       GiveToPlainUser(path);
       Mode(dir, 0555);
     },
     true, Refused::kNever, Refused::kNever, ""},
};

// For a scope no file may grow past `limit` bytes, as on a disk that fills up: a write
// across the limit puts down what fits and then fails (with the signal ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = std::min(limit, saved_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = SIG_DFL;
};

class RecordFileFaultsTest : public ::testing::TestWithParam<RecordFileCase> {
 protected:
  void SetUp() override {
    // A plain user must still reach the directory and read the title picture in it.
    Write(dir_.File("Bricks.efx"), ReadWholeFile(DataDirectory() + "/Bricks.efx"));
    Mode(dir_.Path(), 0755);
    GetParam().make(dir_.Path(), path_);
    before_ = Take(path_);
    others_ = Others();
  }

  // Whatever the case, the game touches no file but its record.
  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_EQ(Others(), others_);
    }
  }

  // Every entry of the directory but the record, as it stands.
  std::map<std::string, Snapshot> Others() const {
    std::map<std::string, Snapshot> others;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name != kHighScoreFileName) others[name] = Take(entry.path().string());
    }
    return others;
  }

  // A directory or file whose mode forbids writing must refuse the user the run acts as,
  // and a link that is someone else's must not be the run's own.
  bool RootWalksThrough() const {
    struct stat link;
    if (GetParam().as_plain_user && ::lstat(path_.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode) && link.st_uid == ::geteuid()) {
      return true;
    }
    for (const std::string& path : {dir_.Path(), path_}) {
      struct stat info;
      if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0 &&
          ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
        return true;
      }
    }
    return false;
  }

  // The script run in the directory as the case's user, under its file size limit;
  // nothing where that user may write anywhere, since then no mode refuses it.
  std::optional<ScriptRun> RunAsTheCase(ScriptOptions options) {
    std::optional<AsPlainUser> plain;
    if (GetParam().as_plain_user) plain.emplace();
    if (RootWalksThrough()) return std::nullopt;
    const FileSizeLimit limit(GetParam().size_limit);
    options.directory = dir_.Path();
    return RunScript(options);
  }

  void ExpectReportAt(const FrameImage& shot, int row) {
    EXPECT_EQ(RowText(shot, row), GetParam().report);
    EXPECT_EQ(RowText(shot, row + 1), kReportPrompt);
  }

  TempDir dir_;
  const std::string path_ = dir_.File(kHighScoreFileName);
  Snapshot before_;
  std::map<std::string, Snapshot> others_;
};

TEST_P(RecordFileFaultsTest, TheAwardScreenShowsTheRecordOrReportsAndNeverWrites) {
  const RecordFileCase& c = GetParam();
  ScriptOptions options;
  // Seeded at 0.2 s, the record comes out in colour 10; at 0.1 s it would draw colour 4,
  // red on the red cells, and show nothing.
  options.keys = "0.2:Space 3:3 5:x 6:4 7:x";
  options.shots = {4};
  options.until = 60;
  const std::optional<ScriptRun> ran = RunAsTheCase(options);
  if (!ran) GTEST_SKIP() << "this user may write anywhere";
  const ScriptRun& run = *ran;
  ASSERT_TRUE(run.result.ended);
  ASSERT_EQ(run.shots.size(), 1u);
  const FrameImage& shot = run.shots[0];
  const std::string stars = RowText(shot, 2);
  EXPECT_FALSE(stars.empty());
  EXPECT_EQ(stars.find_first_not_of('*'), std::string::npos) << stars;
  EXPECT_TRUE(TraceEvents(run.trace, "write").empty());

  if (c.award == Refused::kNever) {
    EXPECT_EQ(run.result.status, 0);
    EXPECT_NEAR(run.result.time, 7, 1e-3);
    EXPECT_EQ(RowText(shot, 3), "");
    // The record and the two bytes behind it, whatever they are; zero bytes past the end.
    std::string award_line = before_.kind == "file" ? before_.content.substr(0, 27) : "";
    award_line.resize(27, '\0');
    EXPECT_TRUE(RowShows(shot, 4, award_line));
    EXPECT_EQ(RowText(shot, 5), "");
    // Opening creates a missing file empty; nothing else changes.
    const Snapshot expected = before_.kind == "missing" ? Snapshot{"file", "", CreatedMode()} : before_;
    EXPECT_EQ(Take(path_), expected);
  } else {
    EXPECT_EQ(run.result.status, 1);
    EXPECT_NEAR(run.result.time, 5, 1e-3) << "the report's key ends the program";
    ExpectReportAt(shot, 3);
    EXPECT_EQ(Take(path_), before_);
  }
}

TEST_P(RecordFileFaultsTest, ABeatenScoreIsKeptOrReportedAndARefusedWriteChangesNothing) {
  const RecordFileCase& c = GetParam();
  const double t = TuneStart();
  ASSERT_GT(t, 4);
  ScriptOptions options;
  options.keys = kFastestGame + NameTheBestScore(t);
  // The score has slid in (and a refused open is reported) by t + 3.5; the name has been
  // entered by t + 6.
  options.shots = {t + 3.5};
  if (c.game != Refused::kAtOpen) options.shots.push_back(t + 6);
  options.until = t + 60;
  const std::optional<ScriptRun> ran = RunAsTheCase(options);
  if (!ran) GTEST_SKIP() << "this user may write anywhere";
  const ScriptRun& run = *ran;
  ASSERT_TRUE(run.result.ended);
  ASSERT_FALSE(run.shots.empty());
  const FrameImage& scored = run.shots[0];
  const std::string score_line = RowText(scored, 7);
  ASSERT_EQ(score_line.substr(0, 13), std::string(13, '\x10'));
  const std::string score_text = score_line.substr(13);

  const std::vector<std::string> writes = TraceEvents(run.trace, "write");
  switch (c.game) {
    case Refused::kAtOpen:
      EXPECT_EQ(run.result.status, 1);
      EXPECT_NEAR(run.result.time, t + 4, 1e-3);
      ExpectReportAt(scored, 8);
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(Take(path_), before_);
      break;
    case Refused::kAtWrite: {
      const FrameImage& named = run.shots[1];
      EXPECT_EQ(RowText(scored, 8), "You have gotten a high score!");
      EXPECT_EQ(RowText(named, 10), "A");
      ExpectReportAt(named, 11);
      EXPECT_EQ(run.result.status, 1);
      EXPECT_NEAR(run.result.time, t + 7, 1e-3);
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(Take(path_), before_);
      break;
    }
    case Refused::kNever: {
      const FrameImage& named = run.shots[1];
      EXPECT_EQ(RowText(scored, 8), "You have gotten a high score!");
      EXPECT_EQ(RowText(named, 10), "A");
      EXPECT_EQ(RowText(named, 11), "Congratulations!");
      EXPECT_EQ(run.result.status, 0);
      EXPECT_NEAR(run.result.time, t + 8, 1e-3);
      EXPECT_EQ(writes.size(), 1u);
      // The record goes over the first 25 bytes of whatever was there.
      std::string record = "A" + std::string(14, ' ') + score_text;
      record.resize(25, ' ');
      Snapshot expected{"file", before_.content,
                        before_.kind == "file" ? before_.mode : CreatedMode()};
      if (expected.content.size() < record.size()) expected.content.resize(record.size());
      expected.content.replace(0, record.size(), record);
      EXPECT_EQ(Take(path_), expected);
      break;
    }
  }
}

// The runner as a player's shell would start it under `ulimit -f`: the write that crosses
// the limit is cut short, and the program must live to put the old record back rather than
// die of the limit's signal with a torn one on the disk.
TEST(RecordFileSizeLimitTest, AWriteCutShortIsADiskFullAndTheOldRecordComesBack) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
  struct Case {
    const char* label;
    std::optional<std::string> before;  // nothing: no file
    int limit;                          // bytes any file may reach
    bool written;                       // the record fits under the limit
  };
  const std::vector<Case> cases = {
      {"NoFileUnder17", std::nullopt, 17, false},
      {"EmptyUnder17", "", 17, false},
      {"ThreeBytesUnder17", "Bob", 17, false},
      {"EmptyUnder0", "", 0, false},
      {"EmptyUnder1", "", 1, false},
      {"EmptyUnder24", "", 24, false},
      // The limit is on where a write reaches, not on growth: a rewrite in place is cut too.
      {"ARecordUnder17", kBob, 17, false},
      {"ARecordUnder24", kBob, 24, false},
      {"OneMegabyteUnder17", OneMegabyte(), 17, false},
      {"EmptyUnder25", "", 25, true},
      {"ARecordUnder25", kBob, 25, true},
  };
  const double t = TuneStart();
  ASSERT_GT(t, 4);
  const std::string keys = kFastestGame + NameTheBestScore(t);
  for (const Case& c : cases) {
    TempDir dir;
    Write(dir.File("Bricks.efx"), ReadWholeFile(DataDirectory() + "/Bricks.efx"));
    const std::string path = dir.File(kHighScoreFileName);
    if (c.before) Write(path, *c.before);
    const CommandResult run =
        RunCommand("/usr/bin/prlimit", {"--fsize=" + std::to_string(c.limit), "--", RunnerPath(),
                                        "--dir", dir.Path(), "--keys", keys});
    ASSERT_TRUE(FileExists(path)) << c.label;
    const std::string after = ReadWholeFile(path);
    if (c.written) {
      EXPECT_EQ(run.exit_code, 0) << c.label << run.err;
      EXPECT_EQ(after.substr(0, 16), "A" + std::string(14, ' ') + " ") << c.label;
      EXPECT_EQ(after.size(), std::max<size_t>(25, c.before->size())) << c.label;
    } else {
      // The error report, not the signal (128 + 25).
      EXPECT_EQ(run.exit_code, 1) << c.label << run.err;
      EXPECT_THAT(run.out, testing::MatchesRegex("ended at [0-9.]+ status 1\n")) << c.label;
      EXPECT_THAT(run.err, testing::HasSubstr("Disk full in WriteBytesAt")) << c.label;
      EXPECT_TRUE(after == c.before.value_or("")) << c.label << ": " << after.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, RecordFileFaultsTest, ::testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<RecordFileCase>& info) { return info.param.label; });

}  // namespace
}  // namespace qm
