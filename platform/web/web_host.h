// The host the browser page runs the game on: the canvas, the page's keys, WebAudio
// and the record in the page's IndexedDB, with the program's blocking waits handed back
// to the browser through Asyncify.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/web/web_files.h"

namespace qm {

class ReplayPlayer;

struct WebHostOptions {
  // Whether BrickDat.brk is the page's record in IndexedDB; for a playback it is in the
  // page's memory, which nothing saves.
  bool keeps_record = true;
};

class WebHost : public Host {
 public:
  explicit WebHost(WebHostOptions options = {});

  void Attach(const Screen& screen, Keyboard& keyboard) override;
  double Now() override;
  double TimeOfDayAtStart() override { return time_of_day_at_start_; }
  void WaitUntil(double t) override;
  void Poll(bool idle) override;
  FileService& Files() override { return files_; }
  std::vector<std::string> DataDirectories() override;
  void LockWaitNotice(std::string_view notice) override;
  void ToneScheduled(const Tone& tone) override;
  void SoundStopped(double at) override;

  // The page's files, as the entry reads a given replay and puts a playback's record.
  WebFiles& PageFiles() { return files_; }
  // The clock's zero: the program begins now.
  void StartClock();

  // A playback: idle polls wait for the next recorded key's time, and the page takes no
  // keys but Pause, and Escape, which stops it.
  void PlayReplay(const ReplayPlayer* player);
  // Whether the page stopped the run (Escape during a playback).
  bool Stopped() const override { return stopped_; }

 private:
  // When the canvas next needs drawing: now after a change or a turn of the blink,
  // at the next turn while blinking text stands, else never.
  double NextShowTime(double now) const;
  void ShowIfDue(double now);
  // Hands control to the browser for up to `seconds` (a key, a pause or a hidden page
  // ends it early), then takes in the keys typed meanwhile and holds while paused.
  void Yield(double seconds);
  void TakeKeys();

  WebFiles files_;
  double time_of_day_at_start_ = 0;
  const ReplayPlayer* replay_ = nullptr;
  bool stopped_ = false;
  const Screen* screen_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  double last_yield_end_ = 0;
  uint64_t shown_generation_ = ~uint64_t{0};
  bool shown_blink_on_ = true;
  std::vector<uint8_t> rgba_;  // the canvas's pixels, four bytes each
};

}  // namespace qm
