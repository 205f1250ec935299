// The time of day as the PC's timer tick keeps it: seconds since local midnight, moving
// on in ticks of 65536/1193180 s, given in hundredths.
#pragma once

namespace qm {

class Host;
class InputTap;

class Clock {
 public:
  explicit Clock(Host& host) : host_(host) {}
  float ReadClock();
  // A recorder or a player of replays; nothing for a plain run.
  void SetTap(InputTap* tap) { tap_ = tap; }

 private:
  Host& host_;
  InputTap* tap_ = nullptr;
};

// The clock reading for a number of seconds since midnight (any value; wraps at
// midnight), exposed for tests.
float ClockReadingAt(double seconds_since_midnight);

}  // namespace qm
