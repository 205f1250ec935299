// Files kept in memory, seen through the game's file table: the same refusals in the same
// words as on a disk, and locks that two tables sharing the files take in turn.
#include "platform/kit/memory_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace qm {
namespace {

using namespace std::string_literals;

// The options keep just a pointer, so each test declares its files before the host that uses them.
HeadlessOptions On(MemoryFiles& files) {
  HeadlessOptions options;
  options.files = &files;
  return options;
}

// Joins the message and the place so that one comparison checks both; an action that goes through
// gives "no error", which matches no case.
std::string Refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.message + " in " + error.place;
  }
  return "no error";
}

TEST(MemoryFilesTest, ARecordIsMadeWrittenAndReadBackWithZerosPastItsEnd) {
  MemoryFiles files;
  HeadlessHost host(On(files));
  Platform pc(host);
  pc.files.OpenBinaryFile("BrickDat.brk", 1);
  EXPECT_EQ(files.Bytes("BrickDat.brk"), "");
  // Positions count from 1, so this text starts at byte 15 and leaves 15 zeros before it. The next
  // write covers three of them, and 12 remain.
  pc.files.WriteBytesAt(1, 16, " 1284");
  pc.files.WriteBytesAt(1, 1, "Ann");
  EXPECT_EQ(files.Bytes("BrickDat.brk"), "Ann"s + std::string(12, '\0') + " 1284");
  // The file has 20 bytes, so position 19 finds just "8" and "4"; the table makes up the rest of
  // the count with zeros.
  EXPECT_EQ(pc.files.ReadBytesAt(1, 19, 4), "84\0\0"s);
  EXPECT_EQ(pc.files.ReadBytesAt(1, 100, 2), "\0\0"s);
}

TEST(MemoryFilesTest, RefusalsAreWordedAsOnADisk) {
  struct Case {
    const char* label;
    std::function<void(Platform&)> action;
    std::string refusal;
  };
  const Case cases[] = {
      {"a missing picture", [](Platform& pc) { pc.files.OpenForReading("Title.gif", 2); },
       "File not found in OpenForReading"},
      {"a file in a missing folder",
       [](Platform& pc) { pc.files.OpenBinaryFile("gone/BrickDat.brk", 1); },
       "Path not found in OpenBinaryFile"},
      {"a folder in place of the record",
       [](Platform& pc) { pc.files.OpenBinaryFile("data", 1); }, "Bad file mode in OpenBinaryFile"},
      {"a read-only record written",
       [](Platform& pc) {
         // Opening goes through even though the file is read-only; the refusal comes with the
         // write.
         pc.files.OpenBinaryFile("Locked.brk", 1);
         pc.files.WriteBytesAt(1, 1, "Zoe");
       },
       "Permission denied in WriteBytesAt"},
      {"a record far past any disk",
       [](Platform& pc) {
         pc.files.OpenBinaryFile("BrickDat.brk", 1);
         // Position 2^40 is far above the 2^26 bytes a memory file may reach, so the write is
         // refused before any storage grows.
         pc.files.WriteBytesAt(1, int64_t{1} << 40, "Zoe");
       },
       "Disk full in WriteBytesAt"},
  };
  // Each case gets fresh files and a fresh host, so nothing one case opens or creates can change
  // the next.
  for (const Case& c : cases) {
    MemoryFiles files;
    files.AddFolder("data");
    files.Put("data/Title.gif", "GIF89a");
    files.Put("Locked.brk", "Bob", true);
    HeadlessHost host(On(files));
    Platform pc(host);
    EXPECT_EQ(Refusal([&] { c.action(pc); }), c.refusal) << c.label;
    // Holds for every case, and shows in the read-only one that the refused write left the bytes
    // alone.
    EXPECT_EQ(files.Bytes("Locked.brk"), "Bob") << c.label;
  }
}

TEST(MemoryFilesTest, TablesSharingTheFilesTakeTheLockInTurn) {
  MemoryFiles files;
  HeadlessHost first_host(On(files)), second_host(On(files));
  Platform first(first_host), second(second_host);
  first.files.OpenBinaryFile("BrickDat.brk", 1);
  second.files.OpenBinaryFile("BrickDat.brk", 1);
  ASSERT_TRUE(first.files.LockFile(1, "wait"));
  // The second waits on its own clock until the first lets go.
  second_host.ShotAt(3.0, [&](const FrameImage&) { first.files.UnlockFile(1); });
  // The wait itself has to move the second host's clock on to 3.0, where the callback makes the
  // first table let go; both tables run on this one thread.
  EXPECT_TRUE(second.files.LockFile(1, "wait"));
  EXPECT_GE(second_host.Now(), 3.0);
  // The lock is noticed at a retry, not at the moment of release, so up to two retry intervals are
  // allowed.
  EXPECT_LT(second_host.Now(), 3.0 + 2 * FileTable::kLockRetry);
  // A close lets go too; another program's hold is waited for alike.
  second.files.CloseFile(1);
  files.HoldLock("BrickDat.brk");
  // This runs on the first host's own clock, which the second's wait did not move, so the hold
  // ends at 1.0 there.
  first_host.ShotAt(1.0, [&](const FrameImage&) { files.LetGoOfLock("BrickDat.brk"); });
  EXPECT_TRUE(first.files.LockFile(1, "wait"));
  EXPECT_GE(first_host.Now(), 1.0);
}

}  // namespace
}  // namespace qm
