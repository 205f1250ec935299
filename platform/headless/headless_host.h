// The virtual-time host: runs the whole program with no window and no sound device.
// Time moves only to the end of a tone that is waited for, by a small fixed step per
// keyboard poll, and, when the program idles in a poll loop, straight to the next
// scripted key (or the end). A scripted Pause stops the program's time until the next
// key, which goes no further. The same script always gives the same run.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"
#include "platform/kit/disk_files.h"
#include "platform/headless/scripted_keys.h"
#include "platform/kit/frame_image.h"
#include "platform/host.h"
#include "platform/replay.h"

namespace qm {


struct HeadlessOptions {
  std::string directory = ".";       // the game's working directory
  // Where the game's files are kept (a MemoryFiles); none: on the disk, in `directory`.
  FileService* files = nullptr;
  double start_time_of_day = 43200;  // seconds since midnight at virtual time 0
  std::vector<ScriptedKey> keys;     // in time order
  double until = 3600;               // virtual seconds; the run stops there
  std::vector<std::string> data_directories;  // where a missing data file is looked for
  // Keep every tone and cut-off for Tones() and Stops(). Tests want them; a long run
  // does not, since the lists grow by a tone a frame.
  bool keep_tones = true;
  // The keys of a replay being played: they pace the run and go to the trace as a
  // script's keys do, but the replay's player puts them into the queue at their polls.
  bool keys_pace_only = false;
  // Those keys, read from the replay's own events (which outlive the host) rather than
  // copied into `keys`, so that a replay of millions of keys costs no second copy.
  const std::vector<ReplayEvent>* pace = nullptr;
};

// Thrown out of the program when virtual time reaches `until`.
using HeadlessTimeUp = HostStopped;

class HeadlessHost : public Host {
 public:
  static constexpr double kPollStep = 10e-6;  // virtual seconds each keyboard poll takes

  explicit HeadlessHost(HeadlessOptions options);

  // Calls `take` with the screen as it stands when virtual time reaches `time`.
  void ShotAt(double time, std::function<void(const FrameImage&)> take);
  // Calls `take` with the screen the run ends on, when RunOver says it is over.
  void ShotAtEnd(std::function<void(const FrameImage&)> take);
  // Calls `take` with the picture as a shot at each hundredth of a second k/100 of the
  // script's time would show it, from k = 0 on, leaving out hundredths that cannot differ
  // from the one before; and, when the run ends, with the picture it ends with and the
  // first hundredth at or after the end, `last` true.
  using HundredthSink = std::function<void(int64_t k, const FrameImage& image, bool last)>;
  void OnHundredths(HundredthSink take);
  // The run is over: gives OnHundredths' and ShotAtEnd's `take` the picture the run ends
  // with. Called while the screen still stands.
  void RunOver();
  // Sees every trace line as it is made ("0.000000 seed 43199.96", ...).
  void OnTrace(std::function<void(const std::string&)> sink);
  // Every tone scheduled so far, in order (when the options keep them).
  const std::vector<Tone>& Tones() const { return tones_; }
  // Cut-offs of the schedule (PlayTone with length 0), in order (likewise).
  const std::vector<double>& Stops() const { return stops_; }
  // Adds the `end STATUS` line.
  void TraceEnd(int status);

  void Attach(const Screen& screen, Keyboard& keyboard) override;
  double Now() override { return now_; }
  double TimeOfDayAtStart() override { return options_.start_time_of_day; }
  void WaitUntil(double t) override;
  void Poll(bool idle) override;
  uint64_t QuietPolls(uint64_t most) override;
  void PassQuietPolls(uint64_t count) override;
  FileService& Files() override;
  // Another program's lock on a file of the host's own disk is let go in real time, so
  // each try lets a millisecond of it pass as well as the virtual step. Files given in
  // the options are the test's: their locks go in virtual time alone.
  void WaitForLock(double t) override;
  // Traced as "T notice TEXT" and, when the wait is over, "T notice".
  void LockWaitNotice(std::string_view notice) override;
  std::string WorkingDirectory() override { return options_.directory; }
  std::vector<std::string> DataDirectories() override { return options_.data_directories; }
  void ToneScheduled(const Tone& tone) override;
  void SoundStopped(double at) override;
  void FileWritten(std::string_view name, int64_t position,
                   std::span<const uint8_t> bytes) override;
  void RandomSeeded(double x) override;
  // Takes the end's pictures (RunOver) and, when the program ended, the trace's end line.
  void RunEnded(std::optional<int> status) override;

 private:
  // Moves virtual time to t: shots due on the way are taken first (the screen does not
  // change while time runs), then keys due are typed. Throws HeadlessTimeUp at `until`.
  // `t` is the program's time.
  void AdvanceTo(double t);
  // Works out quiet_before_ again, after anything that falls due has changed.
  void NoteWhatIsDue();
  // The next key of the script or of the replay that paces the run.
  bool KeyLeft() const;
  double NextKeyTime() const;
  std::string NextKeyText() const;
  void TakeNextKey();
  void PassClockReadings();
  // The Pause key at now_: the program's time stands until the next key, which ends the
  // pause and is not typed. Throws HeadlessTimeUp when no key comes before `until`.
  void Pause();
  // Takes the shots due by script time `t`, blinking as at the program's time then, or
  // at `frozen` during a pause.
  void TakeShotsUpTo(double t, std::optional<double> frozen);
  // The same for the hundredths of OnHundredths, up to script time `t`.
  void TakeHundredthsUpTo(double t, std::optional<double> frozen);
  void Trace(const std::string& line);

  HeadlessOptions options_;
  DiskFiles disk_files_;
  const Screen* screen_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  double now_ = 0;   // the program's seconds
  double held_ = 0;  // seconds of the pauses so far: the script's clock is now_ + held_
  // Outside a pause, any time before this one has nothing due: no key, no shot, no
  // hundredth and not `until`. Most polls need no more than that one comparison.
  double quiet_before_ = -HUGE_VAL;
  // What QuietPolls last found: that many polls end at this time.
  uint64_t quiet_count_ = 0;
  double quiet_end_ = 0;
  size_t next_key_ = 0;
  struct PendingShot {
    double time;
    std::function<void(const FrameImage&)> take;
  };
  std::vector<PendingShot> shots_;  // sorted by time
  std::vector<std::function<void(const FrameImage&)>> end_shots_;
  std::vector<std::function<void(const std::string&)>> trace_sinks_;
  HundredthSink hundredths_;
  int64_t next_hundredth_ = 0;
  std::vector<Tone> tones_;
  std::vector<double> stops_;
};

// Makes the options play a replay: its keys pace the run and its trace, and are not typed.
// The replay must outlive the host made with them.
void PaceByReplay(const Replay& replay, HeadlessOptions& options);

}  // namespace qm
