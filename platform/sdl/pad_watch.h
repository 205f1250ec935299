// Whether a game controller could be plugged in, from the input devices the system lists:
// SDL's controller layer (its mapping database, the device manager's library, a thread
// for some pads) is started only once one could be, and then finds the pads itself.
#pragma once

#include <limits>
#include <string>
#include <utility>

namespace qm {

// True when `input_devices` (/sys/class/input) lists a joystick: one with the kernel's
// joystick interface bound (jsN), or an event device (eventN) that the device manager's
// record in `device_records` (/run/udev/data) calls a joystick, as SDL itself decides.
// An event device with no record, or a system with no device manager, could be one:
// SDL then looks at the device itself.
bool PadCouldBePresent(const std::string& input_devices, const std::string& device_records);

class PadWatch {
 public:
  // A pad plugged in while the game waits at a screen is found this soon, as SDL's own
  // look for new pads found it.
  static constexpr double kLookInterval = 3.0;

  PadWatch(std::string input_devices, std::string device_records)
      : input_devices_(std::move(input_devices)), device_records_(std::move(device_records)) {}

  // True, once, when a pad could be present at real time `now`; looks at most every
  // kLookInterval.
  bool PadArrived(double now);
  // When to look again; never once a pad could be present.
  double NextLook() const { return next_look_; }

 private:
  std::string input_devices_;
  std::string device_records_;
  double next_look_ = -std::numeric_limits<double>::infinity();
};

}  // namespace qm
