// Whole files the hosts read and write beside the game: replays, settings, key scripts.
// One reader that never reads past a bound, and one replacer that puts a new version in
// place whole or not at all, through a temporary file no one else can have made.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct WholeFileLimits {
  size_t most = 0;  // bytes; a longer file is refused (kTooLong) without being read whole
  // What may be read besides a plain file: a pipe, read to its end (a key script fed by
  // a program), or anything the system will open (a device is then told by its first
  // bytes, through `begins_with`).
  enum class Kinds { kFiles, kFilesAndPipes, kAnything };
  Kinds kinds = Kinds::kFiles;
  // A file that does not begin with these bytes is refused (kForeign) as soon as its
  // first bytes show it, so that an endless device costs no more than a block.
  std::string_view begins_with = {};
  // Gives the first `most` bytes of a longer file instead of refusing it.
  bool first_bytes_only = false;
};

struct WholeFileRead {
  enum class Problem { kNone, kMissing, kDirectory, kNotAFile, kTooLong, kForeign, kSystem };
  std::optional<std::string> bytes;  // the whole file; none on a problem
  Problem problem = Problem::kNone;
  int error = 0;  // the system's reason (errno) for kMissing and kSystem
};

// Looked at before it is opened, since opening a device may itself do something, and
// again once open, since the name may have been given to something else meanwhile. A
// plain file is opened without waiting, so that a FIFO put in its place cannot hang the
// program.
WholeFileRead ReadBoundedFile(const std::string& path, const WholeFileLimits& limits);

// Replaces the file at `path` with `bytes`: written whole and flushed under a temporary
// name beside it that only this process can have made (made new, never through a link),
// then renamed over the old one and its folder flushed, so that after a crash or beside
// another game replacing it at the same moment the file is one whole version, old or
// new. A link at `path` is replaced, never written through. The file keeps the mode it
// had; a new one has 0644 less the umask. False, with "cannot write PATH: REASON" in
// `error`, when it could not be done; the old file is then as it was and no temporary is
// left behind.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error);

// Whether ReplaceFile could put a file at `path` now: its folder takes a new file of this
// process's and `path` is no folder. Asked before a run, so that a game is not played to
// its end for an output that cannot be kept. False, with ReplaceFile's line, when not.
bool CanReplaceFile(const std::string& path, std::string* error);

}  // namespace qm
