// The page's files for the web host: the record, which lives in the browser's IndexedDB
// under a lock shared by the page's tabs, and the page's other files (the title picture,
// a replay given to the page), which live in its memory. host.js holds the page's side.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_service.h"
#include "platform/kit/memory_files.h"

namespace qm {

class WebFiles : public FileService {
 public:
  // `keeps_record`: BrickDat.brk is the page's stored record. A playback's files keep
  // nothing: its record is put in memory and stays there.
  explicit WebFiles(bool keeps_record);

  // A file of the page's memory, as a playback's record is put in place.
  void Put(const std::string& name, std::string bytes);
  // The whole of a file of the page (a given replay), at most `limit` bytes; none when
  // there is no such file, or it is larger (then `too_large` is set).
  std::optional<std::string> ReadPageFile(const std::string& path, size_t limit,
                                          bool* too_large);
  // The record as the game first read it in this run, which a replay of the run starts
  // from; read now if the game never read it.
  std::optional<std::string> RecordAtFirstRead();

  FileStatus Open(std::string_view name, OpenMode mode, Opened& opened) override;
  FileStatus ReadAt(int handle, int64_t offset, size_t count, std::string& bytes) override;
  FileStatus WriteAt(int handle, int64_t offset, std::string_view bytes) override;
  FileLockState TryLock(int handle) override;
  void Unlock(int handle) noexcept override;
  void Close(int handle) noexcept override;

 private:
  bool IsStored(std::string_view name) const;
  // Brings the stored bytes into memory: what another tab wrote since is seen.
  void LoadStored(const std::string& name);
  void LoadPageFile(const std::string& path);

  bool keeps_record_;
  MemoryFiles memory_;
  std::set<std::string> asked_;             // page files already asked for
  std::map<int, std::string> stored_open_;  // handles of stored files, with their names
  std::set<int> locked_;                    // of those, the ones holding the tabs' lock
  bool record_read_ = false;
  std::optional<std::string> first_record_;
};

}  // namespace qm
