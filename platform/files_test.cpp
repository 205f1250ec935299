// Files by number on a real directory: bytes past the end, the read-only fallback, and
// the DOS wording of every refusal, with FIFOs and devices that must not hang a call.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using namespace std::string_literals;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : host_(Options(dir_)), pc_(host_) {
    host_.OnTrace([this](const std::string& line) { trace_.push_back(line); });
  }

  static HeadlessOptions Options(const TempDir& dir) {
    HeadlessOptions options;
    options.directory = dir.Path();
    return options;
  }

  // The message and place of the error `action` fails with.
  static std::string Refusal(const std::function<void()>& action) {
    try {
      action();
    } catch (const PlatformError& error) {
      return error.message + " in " + error.place;
    }
    return "no error";
  }

  std::string MakeFifo(const char* name) {
    const std::string path = dir_.File(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
  }

  TempDir dir_;
  HeadlessHost host_;
  Platform pc_;
  std::vector<std::string> trace_;
};

TEST_F(FilesTest, MissingFileIsCreatedEmptyAndReadsAsZeroBytes) {
  pc_.files.OpenBinaryFile("BrickDat.brk", 1);
  EXPECT_TRUE(FileExists(dir_.File("BrickDat.brk")));
  EXPECT_EQ(ReadWholeFile(dir_.File("BrickDat.brk")), "");
  EXPECT_EQ(pc_.files.ReadBytesAt(1, 1, 27), std::string(27, '\0'));
  EXPECT_EQ(pc_.files.ReadBytesAt(1, 16, 10), std::string(10, '\0'));
  EXPECT_EQ(ReadWholeFile(dir_.File("BrickDat.brk")), "");  // reading never grows it
}

TEST_F(FilesTest, WrittenBytesReadBackWithZerosPastTheEnd) {
  pc_.files.OpenBinaryFile("BrickDat.brk", 1);
  pc_.files.WriteBytesAt(1, 1, "Ann            ");
  pc_.files.WriteBytesAt(1, 16, " 1284     ");
  const std::string record = "Ann             1284     ";
  EXPECT_EQ(ReadWholeFile(dir_.File("BrickDat.brk")), record);
  EXPECT_EQ(pc_.files.ReadBytesAt(1, 1, 27), record + "\0\0"s);
  EXPECT_EQ(pc_.files.ReadBytesAt(1, 24, 4), "  \0\0"s);
  EXPECT_EQ(pc_.files.ReadBytesAt(1, 100, 3), "\0\0\0"s);
  EXPECT_EQ(trace_, (std::vector<std::string>{
                        "0.000000 write BrickDat.brk 1 416e6e202020202020202020202020",
                        "0.000000 write BrickDat.brk 16 20313238342020202020",
                    }));
}

TEST_F(FilesTest, WritingPastTheEndFillsTheGapWithZeros) {
  pc_.files.OpenBinaryFile("gap", 2);
  pc_.files.WriteBytesAt(2, 4, "xy");
  EXPECT_EQ(ReadWholeFile(dir_.File("gap")), "\0\0\0xy"s);
}

TEST_F(FilesTest, ReadBytesGoesOnFromTheLastPosition) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("data"), "abcdefgh"));
  pc_.files.OpenForReading("data", 3);
  EXPECT_EQ(pc_.files.ReadBytes(3, 3), "abc");
  EXPECT_EQ(pc_.files.ReadBytes(3, 3), "def");
  EXPECT_EQ(pc_.files.ReadBytesAt(3, 2, 2), "bc");
  EXPECT_EQ(pc_.files.ReadBytes(3, 6), "defgh\0"s);
}

// A file open for reading is read ahead: the bytes it gives must be the file's wherever
// a read falls against the pieces read ahead, and a file that grew since its open gives
// its new bytes too.
TEST_F(FilesTest, ReadingAheadGivesTheFilesBytesWhereverAReadFalls) {
  std::string big;
  for (int i = 0; i < 200 * 1024; ++i) big.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  ASSERT_TRUE(WriteWholeFile(dir_.File("big"), big));
  pc_.files.OpenForReading("big", 3);
  std::string read;
  for (size_t n = 1; read.size() < big.size(); n = n % 255 + 1) read += pc_.files.ReadBytes(3, n);
  EXPECT_EQ(read.substr(0, big.size()), big);
  EXPECT_EQ(read.substr(big.size()), std::string(read.size() - big.size(), '\0'));
  EXPECT_EQ(pc_.files.ReadBytesAt(3, 65536, 3), big.substr(65535, 3));  // back before the piece

  ASSERT_TRUE(WriteWholeFile(dir_.File("grows"), "abc"));
  pc_.files.OpenForReading("grows", 4);
  EXPECT_EQ(pc_.files.ReadBytes(4, 2), "ab");
  ASSERT_TRUE(WriteWholeFile(dir_.File("grows"), "abcdefg"));
  EXPECT_EQ(pc_.files.ReadBytes(4, 5), "cdefg");
  EXPECT_EQ(pc_.files.ReadBytes(4, 2), "\0\0"s);
}

TEST_F(FilesTest, FileNumbers) {
  pc_.files.OpenBinaryFile("a", 1);
  EXPECT_EQ(Refusal([&] { pc_.files.OpenBinaryFile("b", 1); }),
            "File already open in OpenBinaryFile");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("a", 1); }),
            "File already open in OpenForReading");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenBinaryFile("b", 0); }),
            "Bad file number in OpenBinaryFile");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenBinaryFile("b", 256); }),
            "Bad file number in OpenBinaryFile");
  EXPECT_EQ(Refusal([&] { pc_.files.ReadBytesAt(2, 1, 1); }), "Bad file number in ReadBytesAt");
  EXPECT_EQ(Refusal([&] { pc_.files.ReadBytes(2, 1); }), "Bad file number in ReadBytes");
  EXPECT_EQ(Refusal([&] { pc_.files.WriteBytesAt(2, 1, "x"); }),
            "Bad file number in WriteBytesAt");
  EXPECT_EQ(Refusal([&] { pc_.files.ReadBytesAt(1, 0, 1); }), "Bad record number in ReadBytesAt");
  pc_.files.OpenBinaryFile("b", 255);
  pc_.files.CloseFile(1);
  EXPECT_FALSE(pc_.files.IsOpen(1));
  EXPECT_EQ(Refusal([&] { pc_.files.ReadBytesAt(1, 1, 1); }), "Bad file number in ReadBytesAt");
  pc_.files.CloseFile(1);  // closing a closed number is no error
  pc_.files.CloseAllFiles();
  EXPECT_FALSE(pc_.files.IsOpen(255));
  pc_.files.OpenBinaryFile("b", 1);
}

TEST_F(FilesTest, RefusalsInDosWording) {
  ASSERT_EQ(::mkdir(dir_.File("sub").c_str(), 0755), 0);
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("Bricks.efx", 1); }),
            "File not found in OpenForReading");
  EXPECT_FALSE(FileExists(dir_.File("Bricks.efx")));  // reading never creates
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("nowhere/Bricks.efx", 1); }),
            "Path not found in OpenForReading");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenBinaryFile("nowhere/BrickDat.brk", 1); }),
            "Path not found in OpenBinaryFile");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("sub/Bricks.efx", 1); }),
            "File not found in OpenForReading");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("sub", 1); }), "Bad file mode in OpenForReading");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenBinaryFile("sub", 1); }), "Bad file mode in OpenBinaryFile");
  EXPECT_FALSE(pc_.files.IsOpen(1));
}

TEST_F(FilesTest, AFifoIsRefusedWithoutHanging) {
  MakeFifo("fifo");
  EXPECT_EQ(Refusal([&] { pc_.files.OpenForReading("fifo", 1); }),
            "Bad file mode in OpenForReading");
  EXPECT_FALSE(pc_.files.IsOpen(1));
  // Opened both ways it has no positions: every read and write is refused at once.
  pc_.files.OpenBinaryFile("fifo", 2);
  EXPECT_EQ(Refusal([&] { pc_.files.ReadBytesAt(2, 1, 25); }), "Bad file mode in ReadBytesAt");
  EXPECT_EQ(Refusal([&] { pc_.files.WriteBytesAt(2, 1, "x"); }), "Bad file mode in WriteBytesAt");
}

TEST_F(FilesTest, AFullDiskIsDiskFull) {
  pc_.files.OpenBinaryFile("/dev/full", 1);
  EXPECT_EQ(Refusal([&] { pc_.files.WriteBytesAt(1, 1, "Ann"); }), "Disk full in WriteBytesAt");
  EXPECT_TRUE(trace_.empty());  // nothing was written
}

// Runs `body` in a child process as a user that is not allowed to write the file, since
// root may write anything. The child's exit code tells the outcome.
void AsUnprivilegedUser(const std::function<int()>& body) {
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(10);
        _exit(body());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FilesTest, AFileThatMayOnlyBeReadOpensForReading) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("BrickDat.brk"), "Bob             9999     "));
  ASSERT_EQ(::chmod(dir_.File("BrickDat.brk").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  AsUnprivilegedUser([&] {
    HeadlessHost host(Options(dir_));
    Platform pc(host);
    pc.files.OpenBinaryFile("BrickDat.brk", 1);
    if (pc.files.ReadBytesAt(1, 16, 10) != " 9999     ") return 1;
    if (Refusal([&] { pc.files.WriteBytesAt(1, 1, "Ann"); }) != "Permission denied in WriteBytesAt") {
      return 2;
    }
    // A file that cannot be created in a directory that may only be read is refused.
    if (Refusal([&] { pc.files.OpenBinaryFile("new.brk", 2); }) !=
        "Permission denied in OpenBinaryFile") {
      return 3;
    }
    return 0;
  });
  EXPECT_EQ(ReadWholeFile(dir_.File("BrickDat.brk")), "Bob             9999     ");
}

struct LinkCase {
  const char* label;
  // Lays out the directory: "shared/BrickDat.brk" holds a record, `name` is a link.
  std::function<void(const TempDir& dir)> make;
  bool theirs;           // the link at `name` belongs to another user
  std::string refusal;   // empty: the record opens and a new one goes to "shared"
  std::string name = "BrickDat.brk";
  std::string absent{};  // what must not exist afterwards, if anything
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }

void Link(const std::string& target, const std::string& path) {
  EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

constexpr const char* kShared = "Bob            1284      ";

const LinkCase kLinks[] = {
    // One record kept for several folders.
    {"MyLink", [](const TempDir& d) { Link(d.File("shared/BrickDat.brk"), d.File("BrickDat.brk")); },
     false, ""},
    {"MyRelativeLink", [](const TempDir& d) { Link("shared/BrickDat.brk", d.File("BrickDat.brk")); },
     false, ""},
    // Read from the link's own directory, not the game's.
    {"MyRelativeLinkOneFolderDown",
     [](const TempDir& d) {
       ASSERT_EQ(::mkdir(d.File("sub").c_str(), 0755), 0);
       Link("../shared/BrickDat.brk", d.File("sub/BrickDat.brk"));
     },
     false, "", "sub/BrickDat.brk"},
    {"MyLinkToMyLink",
     [](const TempDir& d) {
       Link("shared/BrickDat.brk", d.File("other"));
       Link("other", d.File("BrickDat.brk"));
     },
     false, ""},
    // Never a file created through a link, not even the player's own.
    {"MyDanglingLink", [](const TempDir& d) { Link("shared/none", d.File("BrickDat.brk")); },
     false, "File not found in OpenBinaryFile", "BrickDat.brk", "shared/none"},
    {"MyDanglingLinkIntoNowhere",
     [](const TempDir& d) { Link("nowhere/BrickDat.brk", d.File("BrickDat.brk")); }, false,
     "Path not found in OpenBinaryFile", "BrickDat.brk", "nowhere"},
    {"MyLinkToADirectory", [](const TempDir& d) { Link("shared", d.File("BrickDat.brk")); },
     false, "Bad file mode in OpenBinaryFile"},
    {"MyLinkToItself", [](const TempDir& d) { Link("BrickDat.brk", d.File("BrickDat.brk")); },
     false, "Path not found in OpenBinaryFile"},
    // Planted by someone else in a shared folder: aimed at the player's file, or at a
    // name the player's game would create.
    {"TheirLink", [](const TempDir& d) { Link(d.File("shared/BrickDat.brk"), d.File("BrickDat.brk")); },
     true, "Permission denied in OpenBinaryFile"},
    {"TheirDanglingLink", [](const TempDir& d) { Link("shared/none", d.File("BrickDat.brk")); },
     true, "Permission denied in OpenBinaryFile", "BrickDat.brk", "shared/none"},
    {"TheirLinkToMyLink",
     [](const TempDir& d) {
       Link("shared/BrickDat.brk", d.File("other"));
       Link("other", d.File("BrickDat.brk"));
     },
     true, "Permission denied in OpenBinaryFile"},
};

class FileLinkTest : public FilesTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FileLinkTest, FollowsOnlyThePlayersOwnLinkAndNeverCreatesThroughOne) {
  const LinkCase& c = GetParam();
  ASSERT_EQ(::mkdir(dir_.File("shared").c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(dir_.File("shared/BrickDat.brk"), kShared));
  c.make(dir_);
  const std::string link = dir_.File(c.name);
  if (c.theirs && ::lchown(link.c_str(), 65534, 65534) != 0) {
    GTEST_SKIP() << "no other user to give the link to";
  }
  char target_before[4096] = {};
  ASSERT_GT(::readlink(link.c_str(), target_before, sizeof target_before - 1), 0);

  const std::string refusal = Refusal([&] {
    pc_.files.OpenBinaryFile(c.name, 1);
    EXPECT_EQ(pc_.files.ReadBytesAt(1, 1, 25), kShared);
    pc_.files.WriteBytesAt(1, 1, "Ann");
  });
  if (c.refusal.empty()) {
    EXPECT_EQ(refusal, "no error");
    EXPECT_EQ(ReadWholeFile(dir_.File("shared/BrickDat.brk")), "Ann" + std::string(kShared + 3));
  } else {
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_FALSE(pc_.files.IsOpen(1));
    EXPECT_EQ(ReadWholeFile(dir_.File("shared/BrickDat.brk")), kShared);
  }
  // The link stays the link it was.
  char target_after[4096] = {};
  EXPECT_GT(::readlink(link.c_str(), target_after, sizeof target_after - 1), 0);
  EXPECT_STREQ(target_after, target_before);
  if (!c.absent.empty()) {
    struct stat info;
    EXPECT_NE(::lstat(dir_.File(c.absent).c_str(), &info), 0) << c.absent << " was made";
  }
}

INSTANTIATE_TEST_SUITE_P(Links, FileLinkTest, ::testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                           return info.param.label;
                         });

// As a plain user: a link of the player's own to a record the player may only read gives
// the record and refuses the new one, as the file itself would; root's link in the
// player's folder is someone else's.
TEST_F(FilesTest, APlainUsersOwnLinkOpensAsTheFileWouldAndRootsIsRefused) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("record"), kShared));
  ASSERT_EQ(::chmod(dir_.File("record").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir_.File("mine").c_str(), 0755), 0);
  if (::geteuid() != 0) GTEST_SKIP() << "no plain user to become";
  ASSERT_EQ(::chown(dir_.File("mine").c_str(), 65534, 65534), 0);
  Link("../record", dir_.File("mine/theirs.brk"));
  AsUnprivilegedUser([&] {
    if (::symlink("../record", dir_.File("mine/BrickDat.brk").c_str()) != 0) return 1;
    HeadlessHost host(Options(dir_));
    Platform pc(host);
    pc.files.OpenBinaryFile("mine/BrickDat.brk", 1);
    if (pc.files.ReadBytesAt(1, 1, 25) != kShared) return 2;
    if (Refusal([&] { pc.files.WriteBytesAt(1, 1, "Ann"); }) != "Permission denied in WriteBytesAt") {
      return 3;
    }
    if (Refusal([&] { pc.files.OpenBinaryFile("mine/theirs.brk", 2); }) !=
        "Permission denied in OpenBinaryFile") {
      return 4;
    }
    return 0;
  });
  EXPECT_EQ(ReadWholeFile(dir_.File("record")), kShared);
}

int OpenDescriptors() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  while (::readdir(fds) != nullptr) ++count;
  ::closedir(fds);
  return count;
}

TEST_F(FilesTest, EveryFileIsClosedWithTheTable) {
  const int before = OpenDescriptors();
  {
    HeadlessHost host(Options(dir_));
    Platform pc(host);
    pc.files.OpenBinaryFile("a", 1);
    pc.files.OpenBinaryFile("b", 2);
    pc.files.OpenBinaryFile("c", 3);
    EXPECT_EQ(OpenDescriptors(), before + 3);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace qm
