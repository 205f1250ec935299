// A relative XDG variable is to be ignored, as the desktop's rules say, so that a game
// started from a different directory never finds a different record.
#include "platform/sdl/player_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qm {
namespace {

std::string Home(const Environment& env) {
  if (const char* home = env("HOME"); home != nullptr && home[0] != '\0') return home;
  // A session with no HOME (a service, `env -i`) still has a home in the password file.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

std::string BaseFolder(const Environment& env, const char* variable, const char* fallback) {
  if (const char* base = env(variable); base != nullptr && base[0] == '/') return base;
  return (std::filesystem::path(Home(env)) / fallback).string();
}

}  // namespace

std::string DataFolder(const Environment& env) {
  return (std::filesystem::path(BaseFolder(env, "XDG_DATA_HOME", ".local/share")) /
          "quillenmarsh")
      .string();
}

std::string ConfigFolder(const Environment& env) {
  return (std::filesystem::path(BaseFolder(env, "XDG_CONFIG_HOME", ".config")) /
          "quillenmarsh")
      .string();
}

std::string SettingsFile(const Environment& env) {
  return (std::filesystem::path(ConfigFolder(env)) / "quillenmarsh.ini").string();
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::filesystem::path so_far;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    so_far /= part;
    if (::mkdir(so_far.c_str(), 0700) == 0 || errno == EEXIST) continue;
    *error = "cannot make " + so_far.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = path + " is not a folder";
    return false;
  }
  return true;
}

bool ClaimDataFolder(const std::string& path, std::string* error) {
  if (!MakeFolder(path, error)) return false;
  // What a link of someone else's points at is theirs to change under the game.
  struct stat link{};
  if (::lstat(path.c_str(), &link) != 0) {
    *error = "cannot look at " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    *error = "cannot look at " + path + ": " + std::strerror(errno);
    return false;
  }
  if (link.st_uid != ::geteuid() || info.st_uid != ::geteuid()) {
    *error = "the data folder " + path + " belongs to another user; not using it";
    return false;
  }
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    *error = "the data folder " + path + " may be written by others and cannot be made the " +
             "player's alone: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace qm
