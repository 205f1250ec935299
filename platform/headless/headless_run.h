// Runs the whole program on the virtual-time host: what the runner CLI and the scenario
// tests share.
#pragma once

#include "platform/headless/headless_host.h"
#include "platform/replay.h"

namespace qm {

struct HeadlessResult {
  bool ended = false;  // the program ended by itself; false: stopped at `until`
  int status = 0;      // its exit status when it ended
  double time = 0;     // virtual seconds
  float score = 0;     // of the last game played, or of the one under way
  bool replay_stopped = false;  // a replay's player stopped the run
  bool replay_at_end = false;   // ... at the step where its recording was stopped
};

// `tap`, when given, records the run or plays a replay into it.
HeadlessResult RunHeadless(HeadlessHost& host, InputTap* tap = nullptr);

}  // namespace qm
