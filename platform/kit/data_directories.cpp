// Finds the installed game's data from where it was built for or where it now stands.
#include "platform/kit/data_directories.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qm {

std::string ExecutableDirectory() {
  std::error_code error;
  // Linux's link to the running binary, so the way the game was started does not matter. An
  // unreadable link sets `error` instead of throwing.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

std::vector<std::string> InstalledDataDirectories() {
  std::vector<std::string> directories{QM_DATA_DIR};
  // With the executable in /opt/q/bin, its parent /opt/q is the prefix that QM_DATA_SUBDIR is
  // joined to.
  if (const std::string exe = ExecutableDirectory(); !exe.empty()) {
    // bin/quillenmarsh beside share/quillenmarsh, wherever the prefix went.
    const std::string moved =
        (std::filesystem::path(exe).parent_path() / QM_DATA_SUBDIR).lexically_normal().string();
    if (moved != directories.front()) directories.push_back(moved);
  }
  return directories;
}

std::vector<std::string> DataDirectoriesOnDisk(bool elsewhere) {
  std::vector<std::string> directories;
  const auto add = [&directories](std::string directory) {
    if (directory.empty()) return;
    // Compared as text; a repeat keeps its earlier, higher-priority place.
    if (std::find(directories.begin(), directories.end(), directory) != directories.end()) {
      return;
    }
    directories.push_back(std::move(directory));
  };
  if (elsewhere) {
    // The current directory can have been deleted; it is then left out and the search goes on
    // without it.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) add(here.string());
  }
  for (std::string& directory : InstalledDataDirectories()) add(std::move(directory));
  // An unknown executable directory comes back empty, which `add` drops.
  add(ExecutableDirectory());
  return directories;
}

}  // namespace qm
