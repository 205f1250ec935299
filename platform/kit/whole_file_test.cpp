// The one replacer, seen through what stands in its folder after it: the new version
// whole, links and files planted beside it untouched, the old mode kept, and no
// temporary left, even with another process replacing the same file at the same time.
#include "platform/kit/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/as_plain_user.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<mode_t>(info.st_mode & 07777) : 0;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0077);
  ::umask(mask);
  return static_cast<mode_t>(0644 & ~mask);
}

struct ReplaceCase {
  const char* label;
  // Lays out the folder around "game.rpl" (and a "thesis.txt" that must stay as it is).
  std::function<void(const TempDir&)> before;
  bool replaced;
  mode_t mode;  // of game.rpl after, when replaced
  std::set<std::string> names;  // what the folder holds after
};

const std::string kThesis = "three years of work";

void Thesis(const TempDir& d) { ASSERT_TRUE(WriteWholeFile(d.File("thesis.txt"), kThesis)); }

const ReplaceCase kReplaces[] = {
    {"NoFileYet", Thesis, true, NewFileMode(), {"game.rpl", "thesis.txt"}},
    {"AnOldFileKeepsItsMode",
     [](const TempDir& d) {
       Thesis(d);
       ASSERT_TRUE(WriteWholeFile(d.File("game.rpl"), "old"));
       ASSERT_EQ(::chmod(d.File("game.rpl").c_str(), 0640), 0);
     },
     true, 0640, {"game.rpl", "thesis.txt"}},
    // Another user's link under the temporary name the game once used: never followed.
    {"ALinkPlantedUnderATemporaryName",
     [](const TempDir& d) {
       Thesis(d);
       fs::create_symlink(d.File("thesis.txt"), d.File("game.rpl.new"));
       fs::create_symlink(d.File("thesis.txt"), d.File("game.rpl.XXXXXX"));
     },
     true, NewFileMode(), {"game.rpl", "game.rpl.XXXXXX", "game.rpl.new", "thesis.txt"}},
    // A link in the file's own place is replaced, never written through.
    {"ALinkInTheFilesPlace",
     [](const TempDir& d) {
       Thesis(d);
       fs::create_symlink(d.File("thesis.txt"), d.File("game.rpl"));
     },
     true, NewFileMode(), {"game.rpl", "thesis.txt"}},
    {"AFolderInTheFilesPlace",
     [](const TempDir& d) {
       Thesis(d);
       fs::create_directory(d.File("game.rpl"));
     },
     false, 0, {"game.rpl", "thesis.txt"}},
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.label; }

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, TheFileIsReplacedWholeAndNothingElseIsTouched) {
  const ReplaceCase& c = GetParam();
  TempDir dir;
  c.before(dir);
  const std::string path = dir.File("game.rpl");
  std::string error;
  EXPECT_EQ(ReplaceFile(path, "the new one", &error), c.replaced) << error;
  if (c.replaced) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(ReadWholeFile(path), "the new one");
    EXPECT_EQ(ModeOf(path), c.mode);
  } else {
    EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
  }
  EXPECT_EQ(ReadWholeFile(dir.File("thesis.txt")), kThesis);
  EXPECT_EQ(NamesIn(dir), c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReplaceTest, testing::ValuesIn(kReplaces),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.label; });

TEST(ReplaceFileTest, AFolderThatRefusesKeepsTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("game.rpl");
  ASSERT_TRUE(WriteWholeFile(path, "old"));
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  {
    AsPlainUser plain;
    if (::faccessat(AT_FDCWD, dir.Path().c_str(), W_OK, AT_EACCESS) == 0) GTEST_SKIP() << "this user may write any folder";
    std::string error;
    EXPECT_FALSE(ReplaceFile(path, "new", &error));
    EXPECT_EQ(error, "cannot write " + path + ": Permission denied");
  }
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(NamesIn(dir), std::set<std::string>{"game.rpl"});
}

// Asked before a run whether its output can be kept: the answer ReplaceFile then gives,
// and nothing left behind by the asking.
TEST(ReplaceFileTest, WhetherAFileCanBeReplacedIsKnownBeforeItIsWritten) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("old.rpl"), "old"));
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* reason;  // empty: it can
  } cases[] = {
      {dir.File("new.rpl"), ""},
      {dir.File("old.rpl"), ""},
      {dir.File("folder"), "Is a directory"},
      {dir.File("nonexistent/x.rpl"), "No such file or directory"},
      {"/nonexistent/x.rpl", "No such file or directory"},
      {dir.File("old.rpl/x.rpl"), "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string asked, written;
    const bool can = CanReplaceFile(c.path, &asked);
    EXPECT_EQ(can, std::string(c.reason).empty()) << c.path << ": " << asked;
    if (!can) {
      EXPECT_EQ(asked, "cannot write " + c.path + ": " + c.reason);
    }
    EXPECT_EQ(ReadWholeFile(dir.File("old.rpl")), "old");
    EXPECT_EQ(ReplaceFile(c.path, "new", &written), can) << c.path << ": " << written;
    EXPECT_EQ(written, asked);
    ASSERT_TRUE(WriteWholeFile(dir.File("old.rpl"), "old"));
  }
  EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"folder", "new.rpl", "old.rpl"}));
}

// Two programs replace one file 200 times each while a third reads it: every read finds
// one whole version, the links planted beside it lead to a file that keeps its bytes,
// and when both are done only the file, the links and that file are left.
TEST(ReplaceFileTest, TwoProcessesReplacingOneFileLeaveOneWholeVersionAtEveryMoment) {
  TempDir dir;
  const std::string path = dir.File("BrickDat.rpl");
  Thesis(dir);
  fs::create_symlink(dir.File("thesis.txt"), dir.File("BrickDat.rpl.new"));
  // Lengths that differ, so that a torn version cannot pass for a whole one.
  const std::vector<std::string> versions = {std::string(5000, 'a'), std::string(70000, 'b')};
  ASSERT_TRUE(WriteWholeFile(path, versions[0]));
  constexpr int kReplaces = 200;
  std::vector<pid_t> writers;
  for (const std::string& version : versions) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kReplaces; ++i) failures += ReplaceFile(path, version, nullptr) ? 0 : 1;
      ::_exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int reads = 0, torn = 0;
  for (bool running = true; running;) {
    const std::string seen = ReadWholeFile(path);
    ++reads;
    if (std::find(versions.begin(), versions.end(), seen) == versions.end()) ++torn;
    running = false;
    for (pid_t& pid : writers) {
      if (pid == 0) continue;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == 0) {
        running = true;
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a replace failed";
      pid = 0;
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_NE(std::find(versions.begin(), versions.end(), ReadWholeFile(path)), versions.end());
  EXPECT_EQ(ReadWholeFile(dir.File("thesis.txt")), kThesis);
  EXPECT_EQ(NamesIn(dir),
            (std::set<std::string>{"BrickDat.rpl", "BrickDat.rpl.new", "thesis.txt"}));
}

}  // namespace
}  // namespace qm
