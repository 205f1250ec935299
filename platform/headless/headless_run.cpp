// Runs the whole program on the virtual-time host and tells how it ended: by itself with
// a status, or stopped when virtual time ran out.
#include "platform/headless/headless_run.h"

#include "app/program.h"
#include "platform/platform.h"

namespace qm {

HeadlessResult RunHeadless(HeadlessHost& host, InputTap* tap) {
  HeadlessResult result;
  ProgramReport report;
  try {
    Platform pc(host);
    pc.SetTap(tap);
    // The last picture is taken however the run ends, while the screen still stands.
    try {
      try {
        result.status = RunProgram(pc, &report);
      } catch (const ProgramEnd& end) {
        result.status = end.status;
      }
    } catch (...) {
      host.RunOver();
      throw;
    }
    host.RunOver();
  } catch (const HeadlessTimeUp& up) {
    result.ended = false;
    result.time = up.time;
    result.score = report.score;
    return result;
  } catch (const ReplayStopped& stop) {
    result.ended = false;
    result.time = host.Now();
    result.score = report.score;
    result.replay_stopped = true;
    result.replay_at_end = stop.at_recorded_end;
    return result;
  }
  result.score = report.score;
  result.ended = true;
  result.time = host.Now();
  host.TraceEnd(result.status);
  return result;
}

}  // namespace qm
