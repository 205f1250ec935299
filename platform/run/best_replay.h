// The window game's replays: the whole run for --record, and, as BrickDat.rpl beside the
// record, the run up to each new best score, kept only while the record it ends with is
// still the one in BrickDat.brk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/host.h"
#include "platform/replay.h"

namespace qm {

class RunRecorder : public InputTap {
 public:
  RunRecorder(ReplayStart start, Host& host, const ProgramReport& report)
      : recorder_(std::move(start)), host_(host), report_(report) {}

  void PollBegins(uint64_t poll) override;
  void WaitBegins() override;
  float ClockRead(float live) override { return recorder_.ClockRead(live); }
  void KeyTyped(uint64_t poll, const std::string& key_text, double now) override {
    recorder_.KeyTyped(poll, key_text, now);
  }
  // The game has just written a new record, and still holds the record's lock.
  void RecordWritten();
  const ReplayRecorder& Recorder() const { return recorder_; }

 private:
  // BrickDat.rpl is written at the first poll or wait after the record, so that its
  // playback ends with the record written.
  void KeepBestWhenDue();

  ReplayRecorder recorder_;
  Host& host_;
  const ProgramReport& report_;
  std::optional<std::string> written_;  // the record this run wrote, until its replay is kept
};

}  // namespace qm
