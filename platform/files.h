// Files by number, as the game uses them: byte positions from 1, zero bytes past the end.
// A refused operation is a PlatformError with the DOS wording of the reason. The bytes
// themselves are the host's, through its FileService.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace qm {

class Host;

// Where the game looks for a data file (its title picture): beside the player, then in
// each of the host's data folders in order, a relative one taken from the working
// directory.
std::vector<std::string> DataFileCandidates(Host& host, std::string_view name);
// The one rule for them: the first candidate that is there decides. It is opened for
// reading (`opened`, and its name in `found`), or refused for its own reason (it cannot
// be read, it is a folder); only a missing file, or a missing folder on its way, passes
// on to the next. When none is there, the first one's miss.
FileStatus OpenDataFile(FileService& files, const std::vector<std::string>& candidates,
                        FileService::Opened& opened, std::string* found);

class FileTable {
 public:
  explicit FileTable(Host& host) : host_(host) {}
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Read and write; a missing file is created empty. A file that may only be read is
  // opened for reading only (writing it is then refused with "Permission denied").
  void OpenBinaryFile(std::string_view name, int number);
  // Reading only and never creating: a missing file is "File not found" and anything
  // but a regular file "Bad file mode".
  void OpenForReading(std::string_view name, int number);
  // OpenForReading of the data file the rule above finds; refused as OpenForReading.
  void OpenDataFile(std::string_view name, int number);

  std::string ReadBytesAt(int number, int64_t position, size_t count);
  // Written in one piece and flushed to the disk before it returns.
  void WriteBytesAt(int number, int64_t position, std::string_view bytes);
  // At the current position, which moves on by count.
  std::string ReadBytes(int number, size_t count);
  void CloseFile(int number);
  void CloseAllFiles();
  // An advisory lock on the whole file, so that two games in one folder take turns at
  // it; held until UnlockFile or the close. A lock held elsewhere is waited for as long
  // as it is held, on the host's clock; a wait past kLockPatience is told to the host
  // with `notice` until it ends. False only where no locks can be had (a file system
  // without them): the caller goes on without one.
  bool LockFile(int number, std::string_view notice);
  void UnlockFile(int number) noexcept;
  static constexpr double kLockPatience = 2.0;  // seconds of host time
  // How often a held lock is tried again.
  static constexpr double kLockRetry = 0.01;  // seconds of host time
  bool IsOpen(int number) const { return open_.count(number) != 0; }

 private:
  struct OpenFile {
    int handle = -1;
    std::string name;
    bool writable = false;
    int64_t position = 1;
    // A file opened for reading only is read ahead in large pieces: the title picture
    // asks for one small sub-block after another.
    bool read_ahead = false;
    std::string ahead;        // the bytes from offset ahead_start on, as the file holds them
    int64_t ahead_start = 0;  // offset from 0
    // The size at the open: a small file is read ahead no further than its end, so that
    // a picture of a few hundred bytes costs no 64 KiB buffer.
    int64_t size_at_open = 0;
  };
  void Open(std::string_view name, int number, bool for_update, const char* place);
  void Keep(int number, std::string_view name, const FileService::Opened& opened,
            bool for_update);
  OpenFile& Get(int number, const char* place);
  std::string ReadFrom(int number, int64_t position, size_t count, const char* place);
  // Up to `count` bytes from `offset`, fewer at the end of the file.
  std::string ReadSpan(int handle, int64_t offset, size_t count, const char* place);

  Host& host_;
  std::map<int, OpenFile> open_;
};

// LockFile for a scope.
class FileLock {
 public:
  FileLock(FileTable& files, int number, std::string_view notice)
      : files_(files), number_(number), held_(files.LockFile(number, notice)) {}
  ~FileLock() {
    if (held_) files_.UnlockFile(number_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return held_; }

 private:
  FileTable& files_;
  int number_;
  bool held_;
};

}  // namespace qm
