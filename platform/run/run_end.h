// How a run ends, told the same way by every host: the program run with its replay tap,
// then whether it ended by itself (and with what status) or was stopped from outside.
#pragma once

#include <optional>

#include "app/program.h"
#include "platform/host.h"
#include "platform/replay.h"

namespace qm {

struct RunEnd {
  bool ended = false;  // the program ended by itself; false: stopped from outside
  int status = 0;      // its exit status when it ended
  double time = 0;     // host seconds: where it ended, or where the host stopped it
  float score = 0;     // of the last game played, or of the one under way
  bool replay_stopped = false;  // a replay's player stopped the run
  bool replay_at_end = false;   // ... at the step where its recording was stopped

  // The status a replay's recording keeps: none for a run stopped from outside.
  std::optional<int> Status() const { return ended ? std::optional<int>(status) : std::nullopt; }
};

// Runs the whole program on `host` with the `options` the host was told for it, `tap`
// (when given) between the game and the PC to record the run or to play a replay into it. `report`, when given, follows the score
// while the run goes on. The host hears RunEnded before the screen goes.
RunEnd RunToEnd(Host& host, const ProgramOptions& options, InputTap* tap = nullptr,
                ProgramReport* report = nullptr);

// Whether a replay's playback came to where its recording ended, as `player` was told.
bool ReachedRecordedEnd(const ReplayPlayer& player, const RunEnd& end);

}  // namespace qm
