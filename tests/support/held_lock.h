// The record's lock as another program holds it: its own open of the file and a lock of
// that open file, let go when it goes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace qm {

class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  // Whether the lock could be taken; tests check it before they rely on it.
  bool Held() const { return held_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace qm
