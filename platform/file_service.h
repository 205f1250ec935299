// The files a host keeps for the emulated PC: the game's record and title picture, by
// name in the game's working directory or in a data folder. A host gives one service;
// `FileTable` numbers the files, keeps their positions, reads ahead, words refusals the
// DOS way and waits for locks on the host's clock, so a backend does only this:
//
// - Each call finishes before it returns. A backend whose store answers later (the
//   browser's IndexedDB) blocks the program meanwhile (Asyncify); the game is sequential
//   and has no other work to do while a file is read.
// - `Open` with `kUpdate` opens a file for reading and writing and makes a missing one
//   empty; a file the player may only read opens with `writable` false instead. `kRead`
//   never makes a file, and anything but a plain file of bytes is `kBadFileMode`. No
//   file may make a later call wait (a FIFO, a device): a call it cannot serve at once
//   is refused.
// - Names are relative to the game's working directory unless they begin with '/', and
//   may name folders on the way ("data/BrickDat.brk"). A missing folder on the way is
//   `kPathNotFound`, a missing file `kFileNotFound`.
// - `ReadAt` gives up to `count` bytes from `offset`, fewer only at the end of the file.
// - `WriteAt` puts all the bytes down and makes them last (on the disk, in the store)
//   before it returns, or refuses and leaves the file as it was: a write cut short (a
//   full disk) puts the old bytes and the old length back. Success means a crash right
//   after it loses nothing.
// - `TryLock` takes a lock on the whole file that other programs sharing the files
//   respect, or says at once that another holds it (`kBusy`) or that locks cannot be had
//   here (`kNoLocks`). A lock goes with its holder: a program that ends lets go of it.
//   `Unlock` and `Close` let go of it.
// - `Close` never fails; a handle is not used again after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Why a file call was refused; `FileTable` words each the way DOS did.
enum class FileStatus {
  kDone,
  kFileNotFound,
  kPathNotFound,
  kPermissionDenied,
  kDiskFull,
  kBadFileMode,
  kDeviceIoError,
};

// The DOS wording of a refusal: "File not found", "Disk full", ...
const char* DosWording(FileStatus status);

enum class FileLockState { kHeld, kBusy, kNoLocks };

class FileService {
 public:
  enum class OpenMode { kUpdate, kRead };
  struct Opened {
    int handle = -1;
    bool writable = false;
    int64_t size = 0;  // bytes at the open
  };

  virtual ~FileService() = default;

  virtual FileStatus Open(std::string_view name, OpenMode mode, Opened& opened) = 0;
  virtual FileStatus ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) = 0;
  virtual FileStatus WriteAt(int handle, int64_t offset, std::string_view bytes) = 0;
  virtual FileLockState TryLock(int handle) = 0;
  virtual void Unlock(int handle) noexcept = 0;
  virtual void Close(int handle) noexcept = 0;
};

}  // namespace qm
