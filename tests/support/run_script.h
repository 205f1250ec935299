// Runs the whole program in this process on the virtual-time host with a key script, and
// keeps what a player would have seen and heard: shots, trace lines, tones, the result.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/scripted_keys.h"
#include "platform/kit/frame_image.h"
#include "platform/host.h"
#include "platform/run/run_end.h"
#include "platform/replay.h"

namespace qm {

// Something done outside the program when its virtual time reaches `time`, such as
// another game played in the same folder.
struct Meanwhile {
  double time = 0;
  std::function<void()> act;
};

struct ScriptOptions {
  std::string directory{};        // the game's working directory; empty: a fresh one
  std::string keys{};             // as the runner's --keys takes it, "@FILE" included
  std::vector<double> shots{};    // virtual seconds at which to take the screen
  double until = 3600;
  double start_time_of_day = 43200;
  std::vector<Meanwhile> meanwhile{};
  bool record = false;             // keep a replay of the run in ScriptRun::replay
  const Replay* play = nullptr;    // play this replay instead of the keys (no until)
  // A host that promises no quiet stretch of polls, as the window cannot: every pass of
  // the calibration drawn and polled one by one.
  bool poll_by_poll = false;
};

struct ScriptRun {
  RunEnd result;
  std::vector<FrameImage> shots;    // one per time asked for, in the order asked
  std::vector<std::string> trace;   // the runner's --trace lines
  std::vector<Tone> tones;          // every tone scheduled
  std::vector<double> stops;        // the cut-offs of the schedule
  Replay replay;                    // when recorded
  bool replay_reached = false;      // when played: it reached the recorded end
};

// The keys of a script as the runner's --keys reads it; a script that does not read fails
// the test that asked, and gives no keys.
std::vector<ScriptedKey> ScriptKeys(const std::string& script);

// A bad key script or a shot the run never reached fails the test that asked for it.
ScriptRun RunScript(const ScriptOptions& options);

// When the run's first game ends: the start of its game-over tune. A run in which no game
// ends fails the test that asked, and gives 0.
double GameOverTuneStart(const ScriptOptions& options);

// The trace lines of one kind of event ("seed", "tone", "key", "write", "end").
std::vector<std::string> TraceEvents(const std::vector<std::string>& trace,
                                     std::string_view kind);

// Where the tests find the game's data files (Bricks.efx): the build directory.
std::string DataDirectory();

}  // namespace qm
