// The one whole-file reader and the one replacer, over the system's file calls.
#include "platform/kit/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qm {
namespace {

using Problem = WholeFileRead::Problem;

WholeFileRead Refused(Problem problem, int error = 0) {
  WholeFileRead read;
  read.problem = problem;
  read.error = error;
  return read;
}

// What keeps a file of this kind from being read, or kNone.
Problem KindProblem(const struct stat& info, const WholeFileLimits& limits) {
  if (S_ISDIR(info.st_mode)) return Problem::kDirectory;
  if (S_ISREG(info.st_mode)) {
    if (!limits.first_bytes_only && static_cast<uint64_t>(info.st_size) > limits.most) {
      return Problem::kTooLong;
    }
    return Problem::kNone;
  }
  if (limits.kinds == WholeFileLimits::Kinds::kAnything) return Problem::kNone;
  if (limits.kinds == WholeFileLimits::Kinds::kFilesAndPipes && S_ISFIFO(info.st_mode)) {
    return Problem::kNone;
  }
  return Problem::kNotAFile;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now, with the close's own answer.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The folder a path's file is in, as a path to open.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes, int* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing has hit the end of the space it may use.
      *error = put < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// The mode a new file gets from an open with 0644. The umask can only be read by setting
// it; it is set to the strictest meanwhile, so that a file another thread makes in that
// moment is never more open than it would have been.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0077);
  ::umask(mask);
  return static_cast<mode_t>(0644 & ~mask);
}

}  // namespace

WholeFileRead ReadBoundedFile(const std::string& path, const WholeFileLimits& limits) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    return Refused(errno == ENOENT ? Problem::kMissing : Problem::kSystem, errno);
  }
  if (const Problem problem = KindProblem(info, limits); problem != Problem::kNone) {
    return Refused(problem);
  }
  // A pipe is waited for, as its writer may come later; anything else opens at once.
  const bool wait = limits.kinds != WholeFileLimits::Kinds::kFiles && !S_ISREG(info.st_mode);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (wait ? 0 : O_NONBLOCK));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Refused(errno == ENOENT ? Problem::kMissing : Problem::kSystem, errno);
  Descriptor file(fd);
  if (::fstat(fd, &info) != 0) return Refused(Problem::kSystem, errno);
  if (const Problem problem = KindProblem(info, limits); problem != Problem::kNone) {
    return Refused(problem);
  }
  // A pipe or a file of /proc says nothing of its length: read up to one byte past the
  // bound, which is enough to know the file is too long.
  const size_t most = limits.most;
  const size_t wanted = limits.first_bytes_only || most == SIZE_MAX ? most : most + 1;
  std::string bytes;
  char block[64 * 1024];
  while (bytes.size() < wanted) {
    const ssize_t got = ::read(fd, block, std::min(sizeof block, wanted - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    // A plain file is opened without waiting, which it never needs; a device that asks
    // to be waited for is no file to read.
    if (got < 0 && errno == EAGAIN) return Refused(Problem::kNotAFile);
    if (got < 0) return Refused(Problem::kSystem, errno);
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
    const size_t seen = std::min(bytes.size(), limits.begins_with.size());
    if (bytes.compare(0, seen, limits.begins_with, 0, seen) != 0) return Refused(Problem::kForeign);
  }
  if (bytes.size() < limits.begins_with.size()) return Refused(Problem::kForeign);
  if (bytes.size() > most) return Refused(Problem::kTooLong);
  WholeFileRead read;
  read.bytes = std::move(bytes);
  return read;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](int reason) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  };
  // The old file's mode, when it is a file of this user's; a link, someone else's file
  // or none gives a new file the mode any new file gets.
  struct stat old;
  const mode_t mode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
                              old.st_uid == ::geteuid()
                          ? static_cast<mode_t>(old.st_mode & 07777)
                          : NewFileMode();
  // mkostemp makes the name new (O_CREAT | O_EXCL): a link or a file planted under any
  // name it could choose is never opened.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  Descriptor file(fd);
  int reason = 0;
  auto give_up = [&](int why) {
    ::unlink(temporary.c_str());
    return fail(why);
  };
  if (::fchmod(fd, mode) != 0) return give_up(errno);
  if (!WriteAll(fd, bytes, &reason)) return give_up(reason);
  if (::fsync(fd) != 0) return give_up(errno);
  if (!file.Close()) return give_up(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return give_up(errno);
  // The rename itself is on the disk only once its folder is.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return fail(errno);
  Descriptor directory(folder);
  if (::fsync(folder) != 0 && errno != EINVAL) return fail(errno);
  return true;
}

bool CanReplaceFile(const std::string& path, std::string* error) {
  auto fail = [&](int reason) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  };
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fail(EISDIR);
  // The temporary ReplaceFile would make, made and taken away again.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace qm
