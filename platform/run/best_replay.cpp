// The best game's replay beside the record. Two games in one folder may each set a record,
// one after the other: the replay is put in place under the record's lock, and only while
// the record is still this game's, so that a stalled game never puts the replay of a
// beaten record over the replay of the one that beat it.
#include "platform/run/best_replay.h"

#include <cstdio>
#include <functional>

#include "platform/file_service.h"
#include "platform/kit/replay_file.h"

namespace qm {
namespace {

constexpr size_t kRecordBytes = 25;

// Gives `use` the record's bytes (none: no record to read), under the record's lock when
// `locked` and the files have locks. False, without a call, while another game holds it.
bool WithRecord(FileService& files, bool locked,
                const std::function<void(const std::optional<std::string>&)>& use) {
  FileService::Opened opened;
  if (files.Open(kRecordFileName, FileService::OpenMode::kRead, opened) != FileStatus::kDone) {
    use(std::nullopt);
    return true;
  }
  if (locked && files.TryLock(opened.handle) == FileLockState::kBusy) {
    files.Close(opened.handle);
    return false;
  }
  std::string bytes;
  std::optional<std::string> record;
  if (files.ReadAt(opened.handle, 0, kRecordBytes, bytes) == FileStatus::kDone) {
    record = std::move(bytes);
  }
  use(record);
  files.Close(opened.handle);
  return true;
}

}  // namespace

void RunRecorder::PollBegins(uint64_t poll) {
  recorder_.PollBegins(poll);
  KeepBestWhenDue();
}

void RunRecorder::WaitBegins() {
  recorder_.WaitBegins();
  KeepBestWhenDue();
}

void RunRecorder::RecordWritten() {
  // The game holds the lock still: what the file holds now is what it wrote.
  WithRecord(host_.Files(), false,
             [this](const std::optional<std::string>& record) { written_ = record; });
}

void RunRecorder::KeepBestWhenDue() {
  if (!written_) return;
  // A lock held by another game is tried again at the next poll or wait; the game never
  // stands still for its replay.
  const bool looked = WithRecord(host_.Files(), true, [this](const std::optional<std::string>& record) {
    // Beaten meanwhile: the replay beside the record is the other game's to keep.
    if (record != written_) return;
    std::string error;
    const Replay best = recorder_.Finish(std::nullopt, report_.Score(), host_.Now());
    if (!WriteReplayFile(host_.WorkingDirectory() + "/" + kBestReplayFileName, best, &error)) {
      std::fprintf(stderr, "quillenmarsh: the best game's replay is not kept: %s\n",
                   error.c_str());
    }
  });
  if (looked) written_.reset();
}

}  // namespace qm
