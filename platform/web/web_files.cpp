// The page's files: every file the game opens is in memory, as MemoryFiles keeps it; the
// record is brought in from the store when it is opened and when its lock is taken, and
// each write goes to the store before it counts as done.
#include "platform/web/web_files.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <utility>

#include "platform/kit/replay_file.h"

namespace qm {
namespace {

// Each gives the length of the file's bytes, which QmTakeFile then copies out, or -1
// when there is none.
EM_ASYNC_JS(int, QmReadStored, (const char* name),
            { return await Module.qm.readStored(UTF8ToString(name)); });
EM_ASYNC_JS(int, QmPageFile, (const char* path),
            { return await Module.qm.pageFile(UTF8ToString(path)); });
EM_JS(void, QmTakeFile, (char* out), { Module.qm.takeFile(out); });
// True once the store keeps the bytes.
EM_ASYNC_JS(int, QmWriteStored, (const char* name, const char* bytes, int length), {
  const copy = HEAPU8.slice(bytes, bytes + length);
  return (await Module.qm.writeStored(UTF8ToString(name), copy)) ? 1 : 0;
});
// 0 held, 1 held by another tab, 2 no locks in this browser.
EM_ASYNC_JS(int, QmTryLock, (const char* name),
            { return await Module.qm.tryLock(UTF8ToString(name)); });
EM_JS(void, QmUnlock, (const char* name), { Module.qm.unlock(UTF8ToString(name)); });

// The page's folders of its own files.
constexpr const char* kPageFolders[] = {"/data", "/given"};

std::optional<std::string> Taken(int length) {
  if (length < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  QmTakeFile(bytes.data());
  return bytes;
}

}  // namespace

WebFiles::WebFiles(bool keeps_record) : keeps_record_(keeps_record) {
  for (const char* folder : kPageFolders) memory_.AddFolder(folder);
}

void WebFiles::Put(const std::string& name, std::string bytes) {
  memory_.Put(name, std::move(bytes));
}

std::optional<std::string> WebFiles::ReadPageFile(const std::string& path, size_t limit,
                                                  bool* too_large) {
  LoadPageFile(path);
  std::optional<std::string> bytes = memory_.Bytes(path);
  *too_large = bytes && bytes->size() > limit;
  if (*too_large) return std::nullopt;
  return bytes;
}

std::optional<std::string> WebFiles::RecordAtFirstRead() {
  if (!keeps_record_) return memory_.Bytes(kRecordFileName);
  if (!record_read_) LoadStored(kRecordFileName);
  return first_record_;
}

bool WebFiles::IsStored(std::string_view name) const {
  return keeps_record_ && name == kRecordFileName;
}

void WebFiles::LoadStored(const std::string& name) {
  std::optional<std::string> bytes = Taken(QmReadStored(name.c_str()));
  if (!record_read_) {
    record_read_ = true;
    first_record_ = bytes;
  }
  // None stored: a file the game made empty in memory stands until it is written.
  if (bytes) memory_.Put(name, std::move(*bytes));
}

void WebFiles::LoadPageFile(const std::string& path) {
  if (path.empty() || path[0] != '/' || !asked_.insert(path).second) return;
  if (std::optional<std::string> bytes = Taken(QmPageFile(path.c_str()))) {
    memory_.Put(path, std::move(*bytes), true);
  }
}

FileStatus WebFiles::Open(std::string_view name, OpenMode mode, Opened& opened) {
  const std::string key(name);
  const bool stored = IsStored(name);
  if (stored) {
    LoadStored(key);
  } else {
    LoadPageFile(key);
  }
  const FileStatus status = memory_.Open(name, mode, opened);
  if (status == FileStatus::kDone && stored) stored_open_[opened.handle] = key;
  return status;
}

FileStatus WebFiles::ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) {
  return memory_.ReadAt(handle, offset, count, bytes);
}

FileStatus WebFiles::WriteAt(int handle, int64_t offset, std::string_view bytes) {
  const auto stored = stored_open_.find(handle);
  if (stored == stored_open_.end()) return memory_.WriteAt(handle, offset, bytes);
  const std::string& name = stored->second;
  const std::optional<std::string> before = memory_.Bytes(name);
  const FileStatus status = memory_.WriteAt(handle, offset, bytes);
  if (status != FileStatus::kDone) return status;
  const std::string after = memory_.Bytes(name).value_or(std::string());
  // The game goes on (and says "Congratulations!") only once the store keeps the bytes,
  // as the window's are on the disk; else the file is as it was.
  if (!QmWriteStored(name.c_str(), after.data(), static_cast<int>(after.size()))) {
    memory_.Put(name, before.value_or(std::string()));
    return FileStatus::kDeviceIoError;
  }
  return FileStatus::kDone;
}

FileLockState WebFiles::TryLock(int handle) {
  const auto stored = stored_open_.find(handle);
  if (stored == stored_open_.end()) return memory_.TryLock(handle);
  const int state = QmTryLock(stored->second.c_str());
  if (state == 1) return FileLockState::kBusy;
  if (state == 0) locked_.insert(handle);
  // The record is read again once the lock is had: the game's check under the lock is
  // against what the other tabs stored, not the copy this one opened.
  LoadStored(stored->second);
  return state == 0 ? FileLockState::kHeld : FileLockState::kNoLocks;
}

void WebFiles::Unlock(int handle) noexcept {
  const auto stored = stored_open_.find(handle);
  if (stored == stored_open_.end()) {
    memory_.Unlock(handle);
  } else if (locked_.erase(handle) != 0) {
    QmUnlock(stored->second.c_str());
  }
}

void WebFiles::Close(int handle) noexcept {
  Unlock(handle);
  stored_open_.erase(handle);
  memory_.Close(handle);
}

}  // namespace qm
