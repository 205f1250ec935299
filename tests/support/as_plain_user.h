// Root writes any file whatever its mode, and CI runs as root: for the length of a scope
// the process acts as a plain user, for whom a file of mode 0444 can only be read.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace qm {

class AsPlainUser {
 public:
  static constexpr uid_t kNobody = 65534;
  AsPlainUser() : was_root_(geteuid() == 0 && seteuid(kNobody) == 0) {}
  ~AsPlainUser() {
    if (was_root_ && seteuid(0) != 0) std::abort();
  }
  AsPlainUser(const AsPlainUser&) = delete;
  AsPlainUser& operator=(const AsPlainUser&) = delete;

 private:
  bool was_root_;
};

}  // namespace qm
