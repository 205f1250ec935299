// A hundred thousand keys in the first second of a game, as a stuck key or a key-repeat
// gone mad would send them: the queue holds its 15 and drops the rest, the frames keep
// their 16 timer periods, and the game plays out as it would with no key at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "tests/support/key_script.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_schedule.h"

namespace qm {
namespace {

constexpr int kFloodKeys = 100000;
constexpr double kGameStart = 4;  // the difficulty key of kFastestGame

// The virtual-time host, with an eye on the keyboard queue after every wait and poll.
class QueueWatchingHost : public Host {
 public:
  explicit QueueWatchingHost(HeadlessOptions options) : inner_(std::move(options)) {}

  HeadlessHost& Inner() { return inner_; }
  size_t MostQueued() const { return most_queued_; }

  void Attach(const Screen& screen, Keyboard& keyboard) override {
    keyboard_ = &keyboard;
    inner_.Attach(screen, keyboard);
  }
  double Now() override { return inner_.Now(); }
  double TimeOfDayAtStart() override { return inner_.TimeOfDayAtStart(); }
  void WaitUntil(double t) override {
    inner_.WaitUntil(t);
    Look();
  }
  void Poll(bool idle) override {
    inner_.Poll(idle);
    Look();
  }
  FileService& Files() override { return inner_.Files(); }
  std::string WorkingDirectory() override { return inner_.WorkingDirectory(); }
  std::vector<std::string> DataDirectories() override { return inner_.DataDirectories(); }
  void ToneScheduled(const Tone& tone) override { inner_.ToneScheduled(tone); }
  void SoundStopped(double at) override { inner_.SoundStopped(at); }
  void FileWritten(std::string_view name, int64_t position,
                   std::span<const uint8_t> bytes) override {
    inner_.FileWritten(name, position, bytes);
  }
  void RandomSeeded(double x) override { inner_.RandomSeeded(x); }

 private:
  void Look() { most_queued_ = std::max(most_queued_, keyboard_->Queued()); }

  HeadlessHost inner_;
  Keyboard* keyboard_ = nullptr;
  size_t most_queued_ = 0;
};

TEST(KeyFloodTest, AHundredThousandKeysInASecondLeaveTheGameAsItWas) {
  // The same game with no key: its frames and the start of its tune.
  ScriptOptions quiet;
  quiet.keys = kFastestGame;
  quiet.until = 600;
  const ScriptRun alone = RunScript(quiet);
  const std::vector<double> frames = FrameStarts(alone.tones);
  const std::optional<double> tune = FirstTuneStart(alone.tones);
  ASSERT_TRUE(tune);
  ASSERT_GT(*tune, kGameStart + 1.5) << "the game must outlast the flood and its queue";

  // Keys the frame loop does not act on, one every 10 microseconds from just after the
  // difficulty key on; then the game-over keys and the name for the new best score.
  std::string error;
  std::optional<std::vector<ScriptedKey>> keys =
      ParseKeyScript(kFastestGame + NameTheBestScore(*tune), &error);
  ASSERT_TRUE(keys) << error;
  const std::string ignored[] = {"x", "7", " ", std::string(1, key::kEscape),
                                 key::Extended(key::kLeft), key::Extended(key::kF1)};
  for (int i = 0; i < kFloodKeys; ++i) {
    keys->push_back({kGameStart + 0.0005 + i * 1e-5, ignored[i % std::size(ignored)]});
  }
  ASSERT_LT(keys->back().time, kGameStart + 1.001);

  TempDir dir;
  HeadlessOptions options;
  options.directory = dir.Path();
  options.keys = std::move(*keys);
  options.until = *tune + 60;
  options.data_directories = {DataDirectory()};
  QueueWatchingHost host(std::move(options));
  std::vector<std::string> trace;
  host.Inner().OnTrace([&trace](const std::string& line) { trace.push_back(line); });
  int status = -1;
  try {
    Platform pc(host);
    status = RunProgram(pc, {});
  } catch (const HeadlessTimeUp&) {
    FAIL() << "the run did not end";
  }
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(host.Now(), *tune + 8, 1e-3);
  // No key of the flood was left for the game-over screen: the name is the one typed.
  const std::vector<std::string> writes = TraceEvents(trace, "write");
  ASSERT_EQ(writes.size(), 1u);
  std::string name = "41";  // "A" and 14 blanks, as the trace writes bytes
  for (int i = 0; i < 14; ++i) name += "20";
  EXPECT_NE(writes[0].find(" write BrickDat.brk 1 " + name), std::string::npos) << writes[0];

  // The queue filled and never held more than the BIOS buffer.
  EXPECT_EQ(host.MostQueued(), Keyboard::kCapacity);

  // The frames kept their pace, every one of them, and the game ended where it did
  // without the keys.
  const std::vector<Tone>& tones = host.Inner().Tones();
  EXPECT_EQ(FrameStarts(tones), frames);
  EXPECT_EQ(FirstTuneStart(tones), tune);
  const std::vector<double> starts = FrameStarts(tones);
  for (size_t i = 1; i < starts.size(); ++i) {
    ASSERT_NEAR(starts[i] - starts[i - 1], kFramePeriods / kTimerHz, 1e-9) << "frame " << i;
  }

  // Only keys that found room are traced: the queue's 15 at once, then one for each key a
  // frame took, never more between two frames. The rest were dropped and left nothing.
  std::vector<size_t> runs{0};  // keys that came in between one frame and the next
  size_t flood_keys = 0;
  for (const std::string& line : trace) {
    if (line.ends_with(" tone 0 16")) runs.push_back(0);
    if (line.find(" key ") == std::string::npos) continue;
    const double t = std::stod(line);
    if (t <= kGameStart || t > kGameStart + 1.001) continue;
    ++flood_keys;
    ++runs.back();
  }
  const auto burst = std::find_if(runs.begin(), runs.end(), [](size_t n) { return n > 0; });
  ASSERT_NE(burst, runs.end());
  EXPECT_EQ(*burst, Keyboard::kCapacity);
  EXPECT_TRUE(std::all_of(burst + 1, runs.end(), [](size_t n) { return n <= 1; }));
  const size_t flood_frames = static_cast<size_t>(
      std::count_if(starts.begin(), starts.end(),
                    [](double t) { return t > kGameStart && t <= kGameStart + 1.001; }));
  EXPECT_LE(flood_keys, Keyboard::kCapacity + flood_frames);
  RecordProperty("keys_taken_in", static_cast<int>(flood_keys));
  RecordProperty("frames_in_the_flood", static_cast<int>(flood_frames));
}

}  // namespace
}  // namespace qm
