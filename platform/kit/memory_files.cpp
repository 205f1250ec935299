// The game's files in memory, with the refusals a disk would give for missing files and
// folders, read-only files and held locks.
#include "platform/kit/memory_files.h"

#include <algorithm>
#include <utility>

namespace qm {
namespace {

// The folder part of a name, empty for one in the top folder.
std::string FolderOf(std::string_view name) {
  // Cuts at the last slash, so "a/b/c" lies in "a/b".
  const size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

}  // namespace

// Replacing a file keeps its lock holder. Handles find their file by name, so open ones see the
// new bytes but keep the right to write that they got at Open.
void MemoryFiles::Put(const std::string& name, std::string bytes, bool read_only) {
  const std::lock_guard<std::mutex> hold(mutex_);
  File& file = files_[name];
  file.bytes = std::move(bytes);
  file.read_only = read_only;
}

void MemoryFiles::AddFolder(const std::string& name) {
  const std::lock_guard<std::mutex> hold(mutex_);
  folders_.insert(name);
}

std::optional<std::string> MemoryFiles::Bytes(const std::string& name) const {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

// Handles count up from 1, so -1 matches none of them and TryLock answers busy to each. A name not
// yet stored becomes an empty file.
void MemoryFiles::HoldLock(const std::string& name) {
  const std::lock_guard<std::mutex> hold(mutex_);
  files_[name].lock_holder = -1;
}

void MemoryFiles::LetGoOfLock(const std::string& name) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = files_.find(name);
  // Frees just the outside hold; a lock taken by a handle stays.
  if (it != files_.end() && it->second.lock_holder == -1) it->second.lock_holder = 0;
}

FileStatus MemoryFiles::Open(std::string_view name, OpenMode mode, Opened& opened) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const std::string key(name);
  auto it = files_.find(key);
  if (it == files_.end()) {
    const std::string folder = FolderOf(name);
    // The folder is checked first, so a missing one is reported as such in either mode. Just the
    // nearest folder has to be known: "a/b" for "a/b/c".
    if (!folder.empty() && folders_.count(folder) == 0) return FileStatus::kPathNotFound;
    if (folders_.count(key) != 0) return FileStatus::kBadFileMode;
    if (mode == OpenMode::kRead) return FileStatus::kFileNotFound;
    it = files_.emplace(key, File{}).first;
  }
  // A read-only file still opens for update; the caller learns of it from the opened record, and
  // WriteAt does the refusing.
  const bool writable = mode == OpenMode::kUpdate && !it->second.read_only;
  // Numbers are not used again after Close, so a stale handle cannot reach a file opened later.
  const int handle = next_handle_++;
  handles_[handle] = Handle{key, writable};
  opened = Opened{handle, writable, static_cast<int64_t>(it->second.bytes.size())};
  return FileStatus::kDone;
}

FileStatus MemoryFiles::ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = handles_.find(handle);
  if (it == handles_.end() || offset < 0) return FileStatus::kDeviceIoError;
  const std::string& stored = files_[it->second.name].bytes;
  // substr throws when it starts past the end, so the start is held to the size. Reading "Ann" at
  // offset 99 starts at 3 and gives no bytes, with kDone.
  const auto from = static_cast<size_t>(std::min<int64_t>(offset, static_cast<int64_t>(stored.size())));
  bytes = stored.substr(from, count);
  return FileStatus::kDone;
}

FileStatus MemoryFiles::WriteAt(int handle, int64_t offset, std::string_view bytes) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = handles_.find(handle);
  if (it == handles_.end() || offset < 0) return FileStatus::kDeviceIoError;
  if (!it->second.writable) return FileStatus::kPermissionDenied;
  std::string& stored = files_[it->second.name].bytes;
  // A memory disk is full where no file of the game's could go.
  constexpr int64_t kRoom = int64_t{64} << 20;
  // Subtracting from the limit instead of adding to the offset cannot overflow; the first test has
  // already kept the difference from going negative.
  if (offset > kRoom || static_cast<int64_t>(bytes.size()) > kRoom - offset) {
    return FileStatus::kDiskFull;
  }
  const auto from = static_cast<size_t>(offset);
  // A gap before the new bytes is filled with zeros: 5 bytes at offset 15 of an empty file make 20
  // bytes, the first 15 of them zero. Bytes beyond the written range stay as they were.
  if (stored.size() < from + bytes.size()) stored.resize(from + bytes.size(), '\0');
  stored.replace(from, bytes.size(), bytes);
  return FileStatus::kDone;
}

FileLockState MemoryFiles::TryLock(int handle) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return FileLockState::kNoLocks;
  File& file = files_[it->second.name];
  // The holder may lock again and gets kHeld, but holds are not counted, so one Unlock frees the
  // file.
  if (file.lock_holder != 0 && file.lock_holder != handle) return FileLockState::kBusy;
  file.lock_holder = handle;
  return FileLockState::kHeld;
}

void MemoryFiles::Unlock(int handle) noexcept {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  const auto file = files_.find(it->second.name);
  // A handle that does not hold the lock changes nothing here, so closing it leaves another's lock
  // in place.
  if (file != files_.end() && file->second.lock_holder == handle) file->second.lock_holder = 0;
}

void MemoryFiles::Close(int handle) noexcept {
  // Unlock has to come before the guard, since it takes the same mutex, which is not recursive. It
  // also has to come before the erase, since it finds the file through the handle's entry.
  Unlock(handle);
  const std::lock_guard<std::mutex> hold(mutex_);
  handles_.erase(handle);
}

}  // namespace qm
