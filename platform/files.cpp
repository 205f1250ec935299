// Files by number over the host's file service: numbers, positions, the zero bytes past
// the end, reading ahead, the DOS wording of every refusal and waiting for a lock.
#include "platform/files.h"

#include <algorithm>
#include <span>
#include <string>

#include "platform/errors.h"
#include "platform/file_service.h"
#include "platform/host.h"

namespace qm {
namespace {

constexpr int kLowestNumber = 1;
constexpr int kHighestNumber = 255;

void Check(FileStatus status, const char* place) {
  if (status != FileStatus::kDone) Fail(DosWording(status), place);
}

}  // namespace

const char* DosWording(FileStatus status) {
  switch (status) {
    case FileStatus::kDone:
      break;
    case FileStatus::kFileNotFound:
      return "File not found";
    case FileStatus::kPathNotFound:
      return "Path not found";
    case FileStatus::kPermissionDenied:
      return "Permission denied";
    case FileStatus::kDiskFull:
      return "Disk full";
    case FileStatus::kBadFileMode:
      return "Bad file mode";
    case FileStatus::kDeviceIoError:
      return "Device I/O error";
  }
  return "Device I/O error";
}

std::vector<std::string> DataFileCandidates(Host& host, std::string_view name) {
  std::vector<std::string> candidates = {std::string(name)};
  for (const std::string& directory : host.DataDirectories()) {
    candidates.push_back(directory + "/" + std::string(name));
  }
  return candidates;
}

FileStatus OpenDataFile(FileService& files, const std::vector<std::string>& candidates,
                        FileService::Opened& opened, std::string* found) {
  FileStatus first_miss = FileStatus::kFileNotFound;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const FileStatus status = files.Open(candidates[i], FileService::OpenMode::kRead, opened);
    if (status == FileStatus::kDone && found != nullptr) *found = candidates[i];
    if (status != FileStatus::kFileNotFound && status != FileStatus::kPathNotFound) {
      return status;
    }
    if (i == 0) first_miss = status;
  }
  return first_miss;
}

FileTable::~FileTable() { CloseAllFiles(); }

void FileTable::Open(std::string_view name, int number, bool for_update, const char* place) {
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", place);
  if (IsOpen(number)) Fail("File already open", place);
  FileService::Opened opened;
  Check(host_.Files().Open(name, for_update ? FileService::OpenMode::kUpdate
                                            : FileService::OpenMode::kRead,
                           opened),
        place);
  Keep(number, name, opened, for_update);
}

void FileTable::Keep(int number, std::string_view name, const FileService::Opened& opened,
                     bool for_update) {
  // A file opened for reading only is read ahead: the title picture asks for one small
  // sub-block after another.
  open_[number] = OpenFile{opened.handle, std::string(name), opened.writable, 1, !for_update,
                           {}, 0, opened.size};
}

void FileTable::OpenDataFile(std::string_view name, int number) {
  constexpr const char* kPlace = "OpenForReading";
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", kPlace);
  if (IsOpen(number)) Fail("File already open", kPlace);
  FileService::Opened opened;
  std::string found;
  Check(qm::OpenDataFile(host_.Files(), DataFileCandidates(host_, name), opened, &found), kPlace);
  Keep(number, found, opened, false);
}

void FileTable::OpenBinaryFile(std::string_view name, int number) {
  Open(name, number, true, "OpenBinaryFile");
}

void FileTable::OpenForReading(std::string_view name, int number) {
  Open(name, number, false, "OpenForReading");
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
      file.ahead = ReadSpan(file.handle, offset,
                            std::max(count, std::min(kReadAhead, to_old_end)), place);
      file.ahead_start = offset;
    }
    const auto from = static_cast<size_t>(offset - file.ahead_start);
    bytes = file.ahead.substr(std::min(from, file.ahead.size()), count);
  } else {
    bytes = ReadSpan(file.handle, offset, count, place);
  }
  // Past the end of the file the rest is zero bytes.
  bytes.resize(count, '\0');
  file.position = position + static_cast<int64_t>(count);
  return bytes;
}

std::string FileTable::ReadSpan(int handle, int64_t offset, size_t count, const char* place) {
  std::string bytes;
  Check(host_.Files().ReadAt(handle, offset, count, bytes), place);
  // A service never gives more than was asked for.
  if (bytes.size() > count) bytes.resize(count);
  return bytes;
}

void FileTable::WriteBytesAt(int number, int64_t position, std::string_view bytes) {
  constexpr const char* kPlace = "WriteBytesAt";
  OpenFile& file = Get(number, kPlace);
  if (position < 1) Fail("Bad record number", kPlace);
  if (!file.writable) Fail("Permission denied", kPlace);
  Check(host_.Files().WriteAt(file.handle, position - 1, bytes), kPlace);
  file.position = position + static_cast<int64_t>(bytes.size());
  host_.FileWritten(file.name, position,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size()));
}

void FileTable::CloseFile(int number) {
  if (number < kLowestNumber || number > kHighestNumber) Fail("Bad file number", "CloseFile");
  const auto it = open_.find(number);
  if (it == open_.end()) return;
  host_.Files().Close(it->second.handle);
  open_.erase(it);
}

void FileTable::CloseAllFiles() {
  for (const auto& [number, file] : open_) host_.Files().Close(file.handle);
  open_.clear();
}

bool FileTable::LockFile(int number, std::string_view notice) {
  const OpenFile& file = Get(number, "LockFile");
  // Another game holds the lock only while it reads, writes and syncs 25 bytes, so one
  // that holds it longer has stalled (a suspended process, a slow disk): it is waited
  // for all the same, since writing without the lock could put a worse record over its
  // better one, and a holder that dies lets go. The player is told why the game stands.
  const double began = host_.Now();
  bool told = false;
  for (;;) {
    const FileLockState state = host_.Files().TryLock(file.handle);
    if (state != FileLockState::kBusy) {
      if (told) host_.LockWaitNotice({});
      return state == FileLockState::kHeld;
    }
    if (!told && host_.Now() - began >= kLockPatience) {
      host_.LockWaitNotice(notice);
      told = true;
    }
    try {
      host_.WaitForLock(host_.Now() + kLockRetry);
    } catch (...) {
      if (told) host_.LockWaitNotice({});
      throw;
    }
  }
}

void FileTable::UnlockFile(int number) noexcept {
  const auto it = open_.find(number);
  if (it != open_.end()) host_.Files().Unlock(it->second.handle);
}

FileTable::OpenFile& FileTable::Get(int number, const char* place) {
  const auto it = open_.find(number);
  if (it == open_.end()) Fail("Bad file number", place);
  return it->second;
}

}  // namespace qm
