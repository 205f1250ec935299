// The one place a run is started and its end read: the program's own status, a stop by
// the host (time up, a closed window) or a replay's player stopping where it was stopped.
#include "platform/run/run_end.h"

#include "platform/errors.h"
#include "platform/platform.h"

namespace qm {

RunEnd RunToEnd(Host& host, const ProgramOptions& options, InputTap* tap,
                ProgramReport* report) {
  ProgramReport own_report;
  ProgramReport& told = report != nullptr ? *report : own_report;
  RunEnd end;
  Platform pc(host);
  pc.SetTap(tap);
  try {
    try {
      end.status = RunProgram(pc, options, &told);
    } catch (const ProgramEnd& program_end) {
      end.status = program_end.status;
    }
    // A closed window ends the program from a poll, but the program did not end it.
    end.ended = !host.Stopped();
    end.time = host.Now();
  } catch (const HostStopped& stop) {
    end.time = stop.time;
  } catch (const ReplayStopped& stop) {
    end.time = host.Now();
    end.replay_stopped = true;
    end.replay_at_end = stop.at_recorded_end;
  } catch (...) {
    host.RunEnded(std::nullopt);
    throw;
  }
  end.score = told.score;
  host.RunEnded(end.Status());
  return end;
}

bool ReachedRecordedEnd(const ReplayPlayer& player, const RunEnd& end) {
  return player.ReachedRecordedEnd(end.Status(), end.replay_at_end, end.score);
}

}  // namespace qm
