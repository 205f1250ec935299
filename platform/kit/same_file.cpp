// Files told apart as the system tells them: one inode under two names (a hard link, a
// symbolic link, "./x" and "x") is one file; a name that is not there yet is known by its
// path, links and dots on the way resolved.
#include "platform/kit/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace qm {
namespace {

struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;  // when it does not exist

  bool operator==(const Identity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

Identity IdentityOf(const std::string& path) {
  Identity identity;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
  std::filesystem::path full = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) full = absolute;
  identity.path = full.string();
  return identity;
}

}  // namespace

std::optional<std::string> SameFileAsAnother(const std::vector<NamedFile>& files) {
  std::vector<Identity> identities;
  identities.reserve(files.size());
  for (const NamedFile& file : files) identities.push_back(IdentityOf(file.path));
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].output) continue;
    for (size_t j = 0; j < files.size(); ++j) {
      // An output meets every input, and the outputs before it.
      if (j == i || (files[j].output && j > i)) continue;
      if (identities[i] == identities[j]) {
        return files[i].option + " " + files[i].path + " is the same file as " +
               files[j].option + " " + files[j].path;
      }
    }
  }
  return std::nullopt;
}

}  // namespace qm
