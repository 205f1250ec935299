// Checking replays by the thousand. A check plays in its own memory files, so that a
// thousand replays of records need no folder on the disk and never meet the player's
// record; threads share nothing but the ground and the list of results.
#include "platform/headless/replay_check.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/headless/headless_host.h"
#include "platform/kit/memory_files.h"
#include "platform/kit/replay_file.h"
#include "platform/run/run_end.h"

namespace qm {

// A host is built here only to be asked what a run in this directory would start from and which
// picture it would show; no game is played on it. Every later check reads the answer and none
// changes it, so one ground serves all threads.
CheckGround CheckGroundHere(const std::string& working_directory,
                            const std::vector<std::string>& data_directories) {
  HeadlessOptions options;
  options.directory = working_directory;
  options.data_directories = data_directories;
  HeadlessHost host(std::move(options));
  CheckGround ground;
  ground.here = StartHere(host);
  ground.picture = TitlePictureBytes(host);
  // Hashed from the bytes the checks use, should the file have changed between the reads.
  ground.here.picture.reset();
  // With no picture the hash stays empty, and a replay recorded with one is then refused.
  if (ground.picture) ground.here.picture = Fnv1a64(*ground.picture);
  return ground;
}

ReplayCheck CheckReplay(std::string name, const Replay& replay, const CheckGround& ground) {
  ReplayCheck check;
  check.name = std::move(name);
  if (std::optional<std::string> mismatch = StartMismatch(replay.start, ground.here)) {
    check.error = *mismatch;
    return check;
  }
  // The host below keeps a pointer to these files, so they are declared before it and destroyed
  // after it.
  MemoryFiles files;
  if (ground.picture) files.Put("Bricks.efx", *ground.picture, true);
  // A replay that began without a record gets no record file, so the game starts as it did then.
  if (replay.start.record) files.Put(kRecordFileName, *replay.start.record);

  HeadlessOptions options;
  options.files = &files;
  options.keep_tones = false;
  PaceByReplay(replay, options);
  // The recording decides where the run ends; a limit in seconds could cut a long replay short and
  // make it look as if it had left its course.
  options.until = std::numeric_limits<double>::infinity();
  HeadlessHost host(std::move(options));
  ReplayPlayer player(replay, host);
  const RunEnd end = RunToEnd(host, ProgramOptions{}, &player);
  check.played = true;
  check.score = end.score;
  check.reached = ReachedRecordedEnd(player, end);
  return check;
}

ReplayCheck CheckReplayFile(const std::string& path, const CheckGround& ground) {
  std::string error;
  const std::optional<Replay> replay = ReadReplayFile(path, &error);
  if (!replay) {
    ReplayCheck check;
    check.name = path;
    check.error = error;
    return check;
  }
  return CheckReplay(path, *replay, ground);
}

// Workers take the next index under the lock, play without it and put the result in the slot of
// that index, while the calling thread waits for the slots in order. If the second of three files
// is done first, its result waits in results[1] until the first has been told.
void CheckReplayFiles(const std::vector<std::string>& paths, const CheckGround& ground,
                      unsigned jobs, const std::function<void(const ReplayCheck&)>& done) {
  std::vector<std::optional<ReplayCheck>> results(paths.size());
  std::mutex mutex;
  std::condition_variable finished;
  size_t next = 0;
  auto work = [&] {
    for (;;) {
      size_t mine;
      {
        const std::lock_guard<std::mutex> hold(mutex);
        if (next == paths.size()) return;
        mine = next++;
      }
      ReplayCheck check = CheckReplayFile(paths[mine], ground);
      {
        const std::lock_guard<std::mutex> hold(mutex);
        results[mine] = std::move(check);
      }
      // Only the calling thread ever waits, so waking one is enough; it sleeps again if the slot
      // it needs is still empty.
      finished.notify_one();
    }
  };
  // The caller's thread tells the results, so only the others check.
  const size_t helpers = std::clamp<size_t>(jobs, 1, std::max<size_t>(paths.size(), 1));
  // At least one worker starts and never more than there are files: 100 jobs for 32 files make 32
  // threads, and an empty list makes one that returns at once.
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  for (size_t told = 0; told < paths.size(); ++told) {
    std::unique_lock<std::mutex> hold(mutex);
    finished.wait(hold, [&] { return results[told].has_value(); });
    // The result is moved out and the lock released before the callback, so slow output does not
    // hold up the workers.
    const ReplayCheck check = std::move(*results[told]);
    results[told].reset();
    hold.unlock();
    done(check);
  }
  // The workers use this function's locals by reference, so it must not return before they have
  // ended.
  for (std::thread& thread : threads) thread.join();
}

std::string CheckLine(const ReplayCheck& check) {
  std::string line;
  for (const char c : check.name) {
    // A plain char may be signed, and then bytes from 0x80 on would count as below 0x20; as
    // unsigned they pass through unchanged, which keeps UTF-8 names readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  line += ": ";
  line += check.played ? ReplayVerdict(check.reached, check.score) : "not played: " + check.error;
  return line;
}

}  // namespace qm
