// Checking replays by the thousand: each played in memory on the virtual-time host, the
// record it began with in place and the title picture read once for all, and told in one
// line with its name, whether it reached its recorded end and its final score.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/replay.h"

namespace qm {

// What every replay is checked against: this program and the title picture it would show.
struct CheckGround {
  ReplayStart here;                    // the record is each replay's own
  std::optional<std::string> picture;  // Bricks.efx's bytes; none: no picture
};

// The ground of a runner started in `working_directory` with these data directories.
CheckGround CheckGroundHere(const std::string& working_directory,
                            const std::vector<std::string>& data_directories);

struct ReplayCheck {
  std::string name;      // as given
  bool played = false;   // false: refused, `error` says why
  bool reached = false;  // the run followed the recording to its end
  float score = 0;       // the last game's
  std::string error;
};

// Plays one replay file, touching no file but the replay.
ReplayCheck CheckReplayFile(const std::string& path, const CheckGround& ground);
// The same for a replay already read.
ReplayCheck CheckReplay(std::string name, const Replay& replay, const CheckGround& ground);

// Checks every file on up to `jobs` threads and gives each result to `done` on this
// thread, in the order of `paths`, as soon as it and those before it are known.
void CheckReplayFiles(const std::vector<std::string>& paths, const CheckGround& ground,
                      unsigned jobs, const std::function<void(const ReplayCheck&)>& done);

// "NAME: reached the recorded end, final score 580", "NAME: did not reach ...", or
// "NAME: not played: REASON"; the name's control bytes as \xNN, so that it is one line.
std::string CheckLine(const ReplayCheck& check);

}  // namespace qm
