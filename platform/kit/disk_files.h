// The game's files on the real disk, for the window and the runner: the record opened
// without following another user's link, a FIFO or device that never hangs a call, every
// write flushed and put back when the disk fills, and the system's own file locks.
#pragma once

#include <string>
#include <utility>

#include "platform/file_service.h"

namespace qm {

class DiskFiles : public FileService {
 public:
  // Names are looked up in `directory`, which is opened again for each open so that a
  // folder renamed under the game is found by its name as the player sees it.
  explicit DiskFiles(std::string directory) : directory_(std::move(directory)) {}

  FileStatus Open(std::string_view name, OpenMode mode, Opened& opened) override;
  FileStatus ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) override;
  FileStatus WriteAt(int handle, int64_t offset, std::string_view bytes) override;
  FileLockState TryLock(int handle) override;
  void Unlock(int handle) noexcept override;
  void Close(int handle) noexcept override;

 private:
  std::string directory_;
};

// A file-size limit (ulimit -f) must cut a write short as a full disk does, which the
// record's put-back then mends; by default the system kills the program first. Each
// program that keeps its files on the disk calls this once.
void LetFileSizeLimitsRefuseWrites();

}  // namespace qm
