// The PC speaker: tones and tunes as a schedule on the host's monotonic clock. A tone
// starts when the one before it has ended and lasts its exact number of timer periods.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/music_macro.h"

namespace qm {

class InputTap;

inline constexpr double kTimerHz = 1193180.0 / 2048.0;  // the tone timer

class Speaker {
 public:
  explicit Speaker(Host& host);

  // d in clock ticks: d < 0 or d >= 65535.5 is an error, 0 stops any sound; otherwise
  // n = round(22 d), and n = 0 does nothing. Waits until the previous tone or tune has
  // ended, starts this one (floor(1.5 n) periods) and returns at once. Frequency 0 is
  // silent, 1 to 36 and above 32767 an error.
  void PlayTone(float frequency, float ticks);
  // The music macro language: notes A-G with #, + and -, lengths and dots, L, O, <, >, N,
  // P, T, MF, MB, MN, ML, MS. With MF the call returns when the tune has been played.
  void PlayTune(std::string_view notes);

  // Grows with every tone scheduled; lets the keyboard tell a busy loop from an idle one.
  uint64_t ToneCount() const { return tone_count_; }
  // A recorder or a player of replays; nothing for a plain run.
  void SetTap(InputTap* tap) { tap_ = tap; }

 private:
  // Puts one tone of `periods` timer periods at the end of the schedule.
  void Schedule(int frequency, uint32_t periods);
  // Waits for the schedule to run out. The next tone starts exactly where it ended, or
  // now if it ran out before.
  void WaitForSchedule();

  Host& host_;
  double schedule_end_ = 0;
  uint64_t tone_count_ = 0;
  InputTap* tap_ = nullptr;
  // Tune state that carries over from one tune to the next, as on the PC.
  TuneState tune_;
};

}  // namespace qm
