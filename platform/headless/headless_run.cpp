// Runs the whole program on the virtual-time host and tells how it ended: by itself with
// a status, or stopped when virtual time ran out.
#include "platform/headless/headless_run.h"

#include "app/program.h"
#include "platform/platform.h"

namespace qm {

HeadlessResult RunHeadless(HeadlessHost& host) {
  HeadlessResult result;
  try {
    Platform pc(host);
    try {
      result.status = RunProgram(pc);
    } catch (const ProgramEnd& end) {
      result.status = end.status;
    }
  } catch (const HeadlessTimeUp& up) {
    result.ended = false;
    result.time = up.time;
    return result;
  }
  result.ended = true;
  result.time = host.Now();
  host.TraceEnd(result.status);
  return result;
}

}  // namespace qm
