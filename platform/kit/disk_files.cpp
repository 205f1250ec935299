// The game's files over the system's file calls. Every refusal comes back as the reason
// DOS would give, and no file (a FIFO, a device) can make a call hang.
#include "platform/kit/disk_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

namespace qm {
namespace {

FileStatus StatusOf(int error) {
  if (error == ENOENT) return FileStatus::kFileNotFound;
  // A path whose links go round in a circle leads nowhere.
  if (error == ENOTDIR || error == ELOOP) return FileStatus::kPathNotFound;
  if (error == EACCES || error == EPERM || error == EROFS) return FileStatus::kPermissionDenied;
  // A file that may grow no further has filled its disk as far as the game can tell.
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return FileStatus::kDiskFull;
  if (error == EISDIR || error == ESPIPE) return FileStatus::kBadFileMode;
  return FileStatus::kDeviceIoError;
}

// The working directory, held open while one name is looked up in it.
class Directory {
 public:
  explicit Directory(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Directory() {
    if (fd_ >= 0) ::close(fd_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// DOS tells a missing file from a missing directory on the way to it.
FileStatus OpenRefusal(int error, const Directory& directory, std::string_view name) {
  if (error == ENOENT) {
    const size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos && slash > 0) {
      const std::string parent(name.substr(0, slash));
      struct stat info;
      if (::fstatat(directory.fd(), parent.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) {
        return FileStatus::kPathNotFound;
      }
    }
  }
  return StatusOf(error);
}

int OpenIn(const Directory& directory, std::string_view name, int flags) {
  const std::string path(name);
  int fd;
  do {
    fd = ::openat(directory.fd(), path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A link to the record is followed only when it is the player's own, as the system's
// protected links are in a shared directory: another user's link could aim the record's
// 25 bytes at any file the player may write. Its target is opened as the link read, so
// that a link swapped meanwhile is not followed, and never created: a link that points
// nowhere makes no file anywhere.
FileStatus OpenThroughLink(const Directory& directory, std::string_view name, int* fd,
                           bool* writable) {
  const std::string path(name);
  const int link = ::openat(directory.fd(), path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) return OpenRefusal(errno, directory, name);
  struct stat info;
  std::string target(PATH_MAX + 1, '\0');
  ssize_t length = -1;
  const bool owned = ::fstat(link, &info) == 0 && S_ISLNK(info.st_mode) &&
                     info.st_uid == ::geteuid();
  if (owned) length = ::readlinkat(link, "", target.data(), target.size());
  const int error = errno;
  ::close(link);
  if (!owned) return FileStatus::kPermissionDenied;
  if (length < 0) return StatusOf(error);
  // A target as long as the buffer may have been cut; no path is that long.
  if (length == 0 || length > PATH_MAX) return FileStatus::kPathNotFound;
  target.resize(static_cast<size_t>(length));
  // A relative target is read from the link's own directory.
  if (const size_t slash = path.find_last_of('/'); target[0] != '/' && slash != std::string::npos) {
    target.insert(0, path, 0, slash + 1);
  }
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC;
  *fd = OpenIn(directory, target, O_RDWR | kFlags);
  if (*fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    *fd = OpenIn(directory, target, O_RDONLY | kFlags);
    if (*fd < 0) return OpenRefusal(refused, directory, target);
    *writable = false;
  }
  if (*fd < 0) return OpenRefusal(errno, directory, target);
  return FileStatus::kDone;
}

// Up to `count` bytes from `offset`, fewer at the end of the file.
FileStatus ReadSpan(int fd, int64_t offset, size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes.data() + done, count - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return StatusOf(errno);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return FileStatus::kDone;
}

// The old bytes go back where they stood, which needs no room the file did not have, and
// the file its old length. Nothing more can be done if that fails too.
void PutBack(int fd, int64_t offset, const std::string& old, int64_t old_size) {
  size_t done = 0;
  while (done < old.size()) {
    const ssize_t put = ::pwrite(fd, old.data() + done, old.size() - done,
                                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  while (::ftruncate(fd, static_cast<off_t>(old_size)) != 0 && errno == EINTR) {
  }
}

// The whole file, as a lock of the open file itself (not of the process), so that two
// tables in one process, as in the tests, take turns as two programs do.
int SetLock(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
#ifdef F_OFD_SETLK
  return ::fcntl(fd, F_OFD_SETLK, &whole);
#else
  return ::fcntl(fd, F_SETLK, &whole);
#endif
}

}  // namespace

void LetFileSizeLimitsRefuseWrites() { std::signal(SIGXFSZ, SIG_IGN); }

FileStatus DiskFiles::Open(std::string_view name, OpenMode mode, Opened& opened) {
  const Directory directory(directory_);
  if (directory.fd() < 0) return FileStatus::kPathNotFound;
  // Non-blocking, so that a FIFO or a device opens at once; every later call is a
  // positioned one, which such a file refuses instead of waiting.
  if (mode == OpenMode::kRead) {
    const int fd = OpenIn(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenRefusal(errno, directory, name);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return FileStatus::kBadFileMode;
    }
    opened = Opened{fd, false, info.st_size};
    return FileStatus::kDone;
  }
  // A link is never followed by the open itself: whose it is decides first.
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
  bool writable = true;
  int fd = OpenIn(directory, name, O_RDWR | O_CREAT | kFlags);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A file the player may only read still gives its record; writing it is refused.
    const int error = errno;
    fd = OpenIn(directory, name, O_RDONLY | kFlags);
    if (fd < 0 && errno != ELOOP) return OpenRefusal(error, directory, name);
    writable = false;
  }
  if (fd < 0 && errno == ELOOP) {
    if (const FileStatus status = OpenThroughLink(directory, name, &fd, &writable);
        status != FileStatus::kDone) {
      return status;
    }
  } else if (fd < 0) {
    return OpenRefusal(errno, directory, name);
  }
  struct stat info;
  const int64_t size = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
  opened = Opened{fd, writable, size};
  return FileStatus::kDone;
}

FileStatus DiskFiles::ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) {
  return ReadSpan(handle, offset, count, bytes);
}

FileStatus DiskFiles::WriteAt(int handle, int64_t offset, std::string_view bytes) {
  // A disk that fills up can stop a write part-way; what it went over is put back then,
  // so that a refused record never costs the one before it.
  struct stat info;
  const bool regular = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
  const int64_t old_size = regular ? info.st_size : 0;
  std::string old;
  if (offset < old_size) {
    const size_t kept = std::min(bytes.size(), static_cast<size_t>(old_size - offset));
    if (const FileStatus status = ReadSpan(handle, offset, kept, old);
        status != FileStatus::kDone) {
      return status;
    }
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(handle, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing has hit the end of the space it may use.
    if (put <= 0) {
      const int error = put < 0 ? errno : ENOSPC;
      if (done > 0 && regular) PutBack(handle, offset, old, old_size);
      return StatusOf(error);
    }
    done += static_cast<size_t>(put);
  }
  // The record must be on the disk before the game goes on: a crash or a pulled plug
  // right after a new best score must not lose it. A device that cannot be synced
  // (EINVAL) has taken the bytes all the same.
  if (::fsync(handle) != 0 && errno != EINVAL) return StatusOf(errno);
  return FileStatus::kDone;
}

FileLockState DiskFiles::TryLock(int handle) {
  // A file open for reading only can still wait for a writer to finish.
  const int access = ::fcntl(handle, F_GETFL);
  const short type = access >= 0 && (access & O_ACCMODE) == O_RDWR ? F_WRLCK : F_RDLCK;
  for (;;) {
    if (SetLock(handle, type) == 0) return FileLockState::kHeld;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return FileLockState::kBusy;
    return FileLockState::kNoLocks;
  }
}

void DiskFiles::Unlock(int handle) noexcept { SetLock(handle, F_UNLCK); }

void DiskFiles::Close(int handle) noexcept { ::close(handle); }

}  // namespace qm
