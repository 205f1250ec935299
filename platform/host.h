// The narrow interface between the emulated PC and the real world. The window, the
// headless (virtual-time) runner, the browser and the null host implement it; nothing
// else in the game knows which one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class FileService;
class Keyboard;
class Screen;

// Thrown from a host's wait or poll when the host stops the run from outside at `time`
// (the runner's time is up): the program does not end by itself, so it has no status.
struct HostStopped {
  double time = 0;
};

// One tone on the speaker's schedule. Frequency 0 is silence.
struct Tone {
  double start = 0;      // host seconds
  double end = 0;        // host seconds
  int frequency = 0;     // Hz, 0 = silent
  uint32_t periods = 0;  // length in periods of the 1193180/2048 Hz timer
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once by the Platform that owns the devices: the host may read the screen at
  // any time (to show it) and type keys into the keyboard queue.
  virtual void Attach(const Screen& screen, Keyboard& keyboard) = 0;

  // Seconds on the host's monotonic clock since the program began.
  virtual double Now() = 0;
  // Seconds since local midnight at the moment Now() was 0.
  virtual double TimeOfDayAtStart() = 0;

  // Lets time run until Now() >= t. Keys typed meanwhile go into the keyboard queue and
  // the screen is shown as it changes. May throw ProgramEnd (window closed).
  virtual void WaitUntil(double t) = 0;

  // One keyboard poll: bring typed keys into the queue. `idle` says the program has been
  // polling with nothing changing, so the host may sleep (SDL) or jump ahead (headless)
  // until the next key. May throw ProgramEnd.
  virtual void Poll(bool idle) = 0;
  // How many of the next `most` polls, none of them idle (the program draws before each),
  // can pass with nothing happening but the host's time: no key typed, no picture taken or
  // shown, no end. A host that shows the screen or reads devices between polls says 0.
  virtual uint64_t QuietPolls(uint64_t most) {
    (void)most;
    return 0;
  }
  // Lets `count` such polls pass at once, with the time `count` calls of Poll(false) take.
  virtual void PassQuietPolls(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) Poll(false);
  }

  // The game's files: the record and the title picture (platform/file_service.h).
  virtual FileService& Files() = 0;
  // Lets time run until Now() >= t while another program holds a lock on one of the
  // files. A host whose clock is not the real one gives the holder, which runs in real
  // time, some of that time to finish in.
  virtual void WaitForLock(double t) { WaitUntil(t); }
  // A lock has been waited for past FileTable::kLockPatience: the host shows `notice`
  // (in the game's words) until it is called again with an empty one.
  virtual void LockWaitNotice(std::string_view notice) { (void)notice; }

  // The directory the game's files are relative to (the player's current directory).
  virtual std::string WorkingDirectory() { return "."; }
  // Where an installed game keeps its data, looked at in order when a data file is not in
  // the working directory.
  virtual std::vector<std::string> DataDirectories() { return {}; }

  // Notifications for sound out and the trace.
  virtual void ToneScheduled(const Tone& tone) { (void)tone; }
  // Everything scheduled from `at` on is cut off.
  virtual void SoundStopped(double at) { (void)at; }
  virtual void FileWritten(std::string_view name, int64_t position,
                           std::span<const uint8_t> bytes) {
    (void)name, (void)position, (void)bytes;
  }
  virtual void RandomSeeded(double x) { (void)x; }

  // Whether the run was stopped from outside (a closed window, a stopped playback) rather
  // than ended by the program, though the program's ProgramEnd came out of it.
  virtual bool Stopped() const { return false; }
  // The run is over, `status` the program's own when it ended by itself. Called while the
  // screen still stands, so that the host can keep the picture it ends on.
  virtual void RunEnded(std::optional<int> status) { (void)status; }
};

}  // namespace qm
