// Files by number over the system's file calls. Every refusal is told in the DOS wording
// the game's error report uses, and no file (a FIFO, a device) can make a call hang.
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <span>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/host.h"

namespace qm {
namespace {

constexpr int kLowestNumber = 1;
constexpr int kHighestNumber = 255;

std::string DosReason(int error) {
  if (error == ENOENT) return "File not found";
  // A path whose links go round in a circle leads nowhere.
  if (error == ENOTDIR || error == ELOOP) return "Path not found";
  if (error == EACCES || error == EPERM || error == EROFS) return "Permission denied";
  // A file that may grow no further has filled its disk as far as the game can tell.
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return "Disk full";
  if (error == EISDIR || error == ESPIPE) return "Bad file mode";
  return "Device I/O error";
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
  int error() const { return fd_ >= 0 ? 0 : errno; }

 private:
  int fd_;
};

// DOS tells a missing file from a missing directory on the way to it.
[[noreturn]] void FailOpen(int error, const Directory& directory, std::string_view name,
                           const char* place) {
  if (error == ENOENT) {
    const size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos && slash > 0) {
      const std::string parent(name.substr(0, slash));
      struct stat info;
      if (::fstatat(directory.fd(), parent.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) {
        Fail("Path not found", place);
      }
    }
  }
  Fail(DosReason(error), place);
}

int OpenIn(const Directory& directory, std::string_view name, int flags, const char* place) {
  if (directory.fd() < 0) Fail("Path not found", place);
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
int OpenThroughLink(const Directory& directory, std::string_view name, const char* place,
                    bool* writable) {
  const std::string path(name);
  const int link = ::openat(directory.fd(), path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) FailOpen(errno, directory, name, place);
  struct stat info;
  std::string target(PATH_MAX + 1, '\0');
  ssize_t length = -1;
  const bool owned = ::fstat(link, &info) == 0 && S_ISLNK(info.st_mode) &&
                     info.st_uid == ::geteuid();
  if (owned) length = ::readlinkat(link, "", target.data(), target.size());
  const int error = errno;
  ::close(link);
  if (!owned) Fail("Permission denied", place);
  if (length < 0) Fail(DosReason(error), place);
  // A target as long as the buffer may have been cut; no path is that long.
  if (length == 0 || length > PATH_MAX) Fail("Path not found", place);
  target.resize(static_cast<size_t>(length));
  // A relative target is read from the link's own directory.
  if (const size_t slash = path.find_last_of('/'); target[0] != '/' && slash != std::string::npos) {
    target.insert(0, path, 0, slash + 1);
  }
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC;
  int fd = OpenIn(directory, target, O_RDWR | kFlags, place);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    fd = OpenIn(directory, target, O_RDONLY | kFlags, place);
    if (fd < 0) FailOpen(refused, directory, target, place);
    *writable = false;
  }
  if (fd < 0) FailOpen(errno, directory, target, place);
  return fd;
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

}  // namespace

void LetFileSizeLimitsRefuseWrites() { std::signal(SIGXFSZ, SIG_IGN); }

FileTable::~FileTable() { CloseAllFiles(); }

void FileTable::OpenBinaryFile(std::string_view name, int number) {
  constexpr const char* kPlace = "OpenBinaryFile";
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", kPlace);
  if (IsOpen(number)) Fail("File already open", kPlace);
  const Directory directory(host_.WorkingDirectory());
  // Non-blocking, so that a FIFO or a device opens at once; every later call is a
  // positioned one, which such a file refuses instead of waiting. A link is never
  // followed by the open itself: whose it is decides first.
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
  bool writable = true;
  int fd = OpenIn(directory, name, O_RDWR | O_CREAT | kFlags, kPlace);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A file the player may only read still gives its record; writing it is refused.
    const int error = errno;
    fd = OpenIn(directory, name, O_RDONLY | kFlags, kPlace);
    if (fd < 0 && errno != ELOOP) FailOpen(error, directory, name, kPlace);
    writable = false;
  }
  if (fd < 0 && errno == ELOOP) {
    fd = OpenThroughLink(directory, name, kPlace, &writable);
  } else if (fd < 0) {
    FailOpen(errno, directory, name, kPlace);
  }
  open_[number] = OpenFile{fd, std::string(name), writable, 1, false, {}, 0, 0};
}

void FileTable::OpenForReading(std::string_view name, int number) {
  constexpr const char* kPlace = "OpenForReading";
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", kPlace);
  if (IsOpen(number)) Fail("File already open", kPlace);
  const Directory directory(host_.WorkingDirectory());
  const int fd = OpenIn(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, kPlace);
  if (fd < 0) FailOpen(errno, directory, name, kPlace);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail("Bad file mode", kPlace);
  }
  open_[number] = OpenFile{fd, std::string(name), false, 1, true, {}, 0, info.st_size};
}

std::string FileTable::ReadBytesAt(int number, int64_t position, size_t count) {
  return ReadFrom(number, position, count, "ReadBytesAt");
}

std::string FileTable::ReadBytes(int number, size_t count) {
  const int64_t position = Get(number, "ReadBytes").position;
  return ReadFrom(number, position, count, "ReadBytes");
}

std::string FileTable::ReadFrom(int number, int64_t position, size_t count, const char* place) {
  OpenFile& file = Get(number, place);
  if (position < 1) Fail("Bad record number", place);
  const int64_t offset = position - 1;
  std::string bytes;
  if (file.read_ahead) {
    constexpr size_t kReadAhead = 64 * 1024;
    const auto end = offset + static_cast<int64_t>(count);
    const auto ahead_end = file.ahead_start + static_cast<int64_t>(file.ahead.size());
    if (offset < file.ahead_start || end > ahead_end) {
      // Never less than asked for: bytes that a file grown since its open holds past
      // its old end are read all the same.
      const auto to_old_end = static_cast<size_t>(std::max<int64_t>(file.size_at_open - offset, 0));
      file.ahead = ReadSpan(file.fd, offset, std::max(count, std::min(kReadAhead, to_old_end)),
                            place);
      file.ahead_start = offset;
    }
    const auto from = static_cast<size_t>(offset - file.ahead_start);
    bytes = file.ahead.substr(std::min(from, file.ahead.size()), count);
  } else {
    bytes = ReadSpan(file.fd, offset, count, place);
  }
  // Past the end of the file the rest is zero bytes.
  bytes.resize(count, '\0');
  file.position = position + static_cast<int64_t>(count);
  return bytes;
}

std::string FileTable::ReadSpan(int fd, int64_t offset, size_t count, const char* place) {
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes.data() + done, count - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(DosReason(errno), place);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void FileTable::WriteBytesAt(int number, int64_t position, std::string_view bytes) {
  constexpr const char* kPlace = "WriteBytesAt";
  OpenFile& file = Get(number, kPlace);
  if (position < 1) Fail("Bad record number", kPlace);
  if (!file.writable) Fail("Permission denied", kPlace);
  const int64_t offset = position - 1;
  // A disk that fills up can stop a write part-way; what it went over is put back then,
  // so that a refused record never costs the one before it.
  struct stat info;
  const bool regular = ::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode);
  const int64_t old_size = regular ? info.st_size : 0;
  const std::string old =
      offset < old_size
          ? ReadSpan(file.fd, offset,
                     std::min(bytes.size(), static_cast<size_t>(old_size - offset)), kPlace)
          : std::string();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(file.fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing has hit the end of the space it may use.
    if (put <= 0) {
      const int error = put < 0 ? errno : ENOSPC;
      if (done > 0 && regular) PutBack(file.fd, offset, old, old_size);
      Fail(DosReason(error), kPlace);
    }
    done += static_cast<size_t>(put);
  }
  // The record must be on the disk before the game goes on: a crash or a pulled plug
  // right after a new best score must not lose it. A device that cannot be synced
  // (EINVAL) has taken the bytes all the same.
  if (::fsync(file.fd) != 0 && errno != EINVAL) Fail(DosReason(errno), kPlace);
  file.position = position + static_cast<int64_t>(bytes.size());
  host_.FileWritten(file.name, position,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size()));
}

void FileTable::CloseFile(int number) {
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", "CloseFile");
  const auto it = open_.find(number);
  if (it == open_.end()) return;
  ::close(it->second.fd);
  open_.erase(it);
}

void FileTable::CloseAllFiles() {
  for (const auto& [number, file] : open_) ::close(file.fd);
  open_.clear();
}

namespace {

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

bool FileTable::LockFile(int number) {
  const OpenFile& file = Get(number, "LockFile");
  // A file open for reading only can still wait for a writer to finish.
  const short type = file.writable ? F_WRLCK : F_RDLCK;
  // Another game holds the lock only while it reads, writes and syncs 25 bytes; one that
  // holds it far longer has stopped, and the record is not worth a game that hangs.
  const auto give_up = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(kLockPatience);
  for (;;) {
    if (SetLock(file.fd, type) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return false;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void FileTable::UnlockFile(int number) noexcept {
  const auto it = open_.find(number);
  if (it != open_.end()) SetLock(it->second.fd, F_UNLCK);
}

FileTable::OpenFile& FileTable::Get(int number, const char* place) {
  const auto it = open_.find(number);
  if (it == open_.end()) Fail("Bad file number", place);
  return it->second;
}

}  // namespace qm
