// The game's files kept in memory: for the null host, whole-program tests that want no
// folder on the disk, and a playback that must leave the player's files alone. Its locks
// are taken in turn by every table that shares it, from any thread, and a test can hold
// one as another program would.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/file_service.h"

namespace qm {

class MemoryFiles : public FileService {
 public:
  // A file with these bytes; one the player may only read refuses to be written.
  void Put(const std::string& name, std::string bytes, bool read_only = false);
  // A folder that names may go through ("data/BrickDat.brk"); the top one is always there.
  void AddFolder(const std::string& name);
  // The bytes of a file, or none.
  std::optional<std::string> Bytes(const std::string& name) const;
  // The lock of a file, as another program holds it and lets it go.
  void HoldLock(const std::string& name);
  void LetGoOfLock(const std::string& name);

  FileStatus Open(std::string_view name, OpenMode mode, Opened& opened) override;
  FileStatus ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) override;
  FileStatus WriteAt(int handle, int64_t offset, std::string_view bytes) override;
  FileLockState TryLock(int handle) override;
  void Unlock(int handle) noexcept override;
  void Close(int handle) noexcept override;

 private:
  struct File {
    std::string bytes;
    bool read_only = false;
    int lock_holder = 0;  // the handle that holds the lock; -1 another program; 0 none
  };
  struct Handle {
    std::string name;
    bool writable = false;
  };

  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::set<std::string> folders_;
  std::map<int, Handle> handles_;
  int next_handle_ = 1;
};

}  // namespace qm
