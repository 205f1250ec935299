// quillenmarsh-headless: plays the whole game in virtual time from a key script and
// keeps what came out of it as PNG shots, a WAV of the speaker and a trace of events.
// Same arguments, same files, on any machine.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/kit/data_directories.h"
#include "platform/headless/gif_movie.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/png_writer.h"
#include "platform/kit/quoted.h"
#include "platform/kit/replay_file.h"
#include "platform/kit/sound_renderer.h"
#include "platform/headless/headless_run.h"

namespace qm {
namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitOutputFailed = 3;
constexpr int kExitReplayLeftItsCourse = 4;
constexpr int kExitStopped = 124;

// A WAV counts its bytes in 32 bits: 4 GiB of 16-bit samples at 48000 Hz are 44739 s.
// The sound may go on past the stop by a tone of up to 65535 timer periods (113 s).
constexpr double kLongestWavRun = 44600;
constexpr uint64_t kLongestWavData = 0xffffffffull - 36;
// A picture that stands for longer than a GIF's longest delay goes on in a frame of one
// pixel per 655.35 s; a million seconds are at most 1526 of them.
constexpr double kLongestGifRun = 1e6;

constexpr const char* kUsage = R"(usage: quillenmarsh-headless [options]

Plays Quillenmarsh with no window and no sound device, in virtual time.

  --dir DIR           the game's working directory, where BrickDat.brk is kept
                      (default: the current directory)
  --start HH:MM:SS.FF time of day when the run begins (default 12:00:00.00)
  --keys "T:KEY ..."  type KEY when virtual time reaches T seconds; KEY is one printable
                      character or one of Enter Backspace Tab Escape Space Left Right Up
                      Down Home End PageUp PageDown Insert Delete F1-F12. Pause stops
                      the program's time until the next key, which goes no further.
                      --keys @FILE reads the same entries from FILE, a regular
                      file or a pipe of at most 16 MiB.
  --shot T:FILE.png   the screen as it stands at T seconds, as a 320x200 8-bit indexed
                      PNG (may be given many times); T "end" is the screen the run
                      ends on, whenever that is
  --wav FILE          the speaker as 16-bit mono PCM at 48000 Hz, from 0 to the end of
                      the run or of the last tone, whichever is later; with --wav,
                      --until is at most 44600
  --trace FILE        one line per event, virtual seconds with 6 decimals first:
                        T seed X            the random generator seeded with X
                        T tone FREQ PERIODS a tone starting at T (FREQ 0 is silence,
                                            PERIODS of the 1193180/2048 Hz timer)
                        T key NAME          a scripted key entering the keyboard queue
                                            (a key dropped by a full queue is not one)
                        T pause SECONDS     the program paused at T for SECONDS
                        T write FILE POSITION HEXBYTES
                        T end STATUS
  --gif FILE          the run as an animated GIF: the screen at each hundredth of a
                      second of the --shot times, a frame wherever it changed (only the
                      changed rectangle, with its own palette), each shown for its
                      exact delay; played once, it stays on the run's last picture.
                      With --gif, --until (or a replay's length) is at most 1000000.
  --until T           stop the run at T seconds (default 3600; with --replay, none)
  --record FILE       keep a replay of the run in FILE (the format is in quillenmarsh(6))
  --replay FILE       play the replay in FILE instead of a key script: its clock
                      readings and keys, poll by poll, in the directory of --dir, which
                      gets the record the replay began with (a different one there is
                      refused). Ends with "replay: reached the recorded end, final score
                      N" or "replay: did not reach the recorded end, final score N".
  --help              this text
  --version           the runner's version

Time model: virtual time moves only when the program lets it. Waiting for a tone to end
moves it to the end of that tone; each keyboard poll takes 10 microseconds; a poll loop
in which nothing changes jumps straight to the next scripted key (or to --until). Each
time it moves, the shots that fell due are taken first (the screen does not change while
time runs), then the keys that fell due are typed. There is no wall clock and no
randomness: the same arguments always give the same files and the same exit. The
times of --keys, --shot and --until run on through a pause; the program's own time,
which the trace, the WAV and "ended at" count, stands still in it.

Exit: when the program ends, "ended at T status S" and its status; when --until comes
first, or a replay stops where its recording was stopped, "stopped at T" and 124; bad
arguments or a replay that cannot be played here: 2; an output file that cannot be
written: 3; a replay that did not reach its recorded end: 4.
)";

struct Arguments {
  HeadlessOptions options;
  struct Shot {
    std::optional<double> time;  // none: at the end of the run
    std::string path;
  };
  std::vector<Shot> shots;
  std::string wav_path;
  std::string trace_path;
  std::string gif_path;
  std::string record_path;
  std::string replay_path;
  bool until_given = false;
  bool keys_given = false;
  bool start_given = false;
};

std::optional<double> ParseSeconds(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> ParseField(std::string_view text, size_t digits, int limit) {
  if (text.size() != digits) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0 || value > limit) {
    return std::nullopt;
  }
  return value;
}

// HH:MM:SS.FF, the hundredths optional.
std::optional<double> ParseTimeOfDay(std::string_view text) {
  std::string_view hundredths = "00";
  if (size_t dot = text.find('.'); dot != std::string_view::npos) {
    hundredths = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  auto h = ParseField(text.substr(0, 2), 2, 23);
  auto m = ParseField(text.substr(3, 2), 2, 59);
  auto s = ParseField(text.substr(6, 2), 2, 59);
  auto f = ParseField(hundredths, 2, 99);
  if (!h || !m || !s || !f) return std::nullopt;
  return *h * 3600.0 + *m * 60.0 + *s + *f / 100.0;
}

// What a run is asked for besides a run: its usage or its version.
enum class Answer { kNone, kHelp, kVersion };

// Nothing (and a message on stderr) when the arguments are bad; `answer` when --help or
// --version, which answer at once, whatever else is given.
std::optional<Arguments> ParseArguments(int argc, char** argv, Answer* answer) {
  Arguments args;
  auto bad = [](const std::string& why) -> std::optional<Arguments> {
    std::cerr << "quillenmarsh-headless: " << why << "\n\n" << kUsage;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h" || option == "--version") {
      *answer = option == "--version" ? Answer::kVersion : Answer::kHelp;
      return args;
    }
    const bool takes_value = option == "--dir" || option == "--start" || option == "--keys" ||
                             option == "--shot" || option == "--wav" || option == "--trace" ||
                             option == "--gif" || option == "--until" || option == "--record" ||
                             option == "--replay";
    if (!takes_value) return bad("unknown argument " + Quoted(option));
    if (i + 1 >= argc) return bad(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--dir") {
      std::error_code ec;
      if (!std::filesystem::is_directory(value, ec)) return bad("no directory " + Quoted(value));
      args.options.directory = value;
    } else if (option == "--start") {
      auto t = ParseTimeOfDay(value);
      if (!t) return bad("--start wants HH:MM:SS.FF, not " + Quoted(value));
      args.options.start_time_of_day = *t;
      args.start_given = true;
    } else if (option == "--keys") {
      std::string error;
      auto keys = ParseKeyScript(value, &error);
      if (!keys) return bad(error);
      args.options.keys = std::move(*keys);
      args.keys_given = true;
    } else if (option == "--shot") {
      const size_t colon = value.find(':');
      const std::string_view when = std::string_view(value).substr(0, colon);
      std::optional<double> t;
      if (colon != std::string::npos && when != "end") t = ParseSeconds(when);
      if ((!t && when != "end") || colon == std::string::npos || colon + 1 == value.size()) {
        return bad("--shot wants T:FILE.png or end:FILE.png, not " + Quoted(value));
      }
      args.shots.push_back({t, value.substr(colon + 1)});
    } else if (option == "--wav" || option == "--trace" || option == "--gif") {
      // An empty name would silently write nothing.
      if (value.empty()) return bad(option + " wants a file name");
      (option == "--wav" ? args.wav_path : option == "--trace" ? args.trace_path : args.gif_path) =
          value;
    } else if (option == "--until") {
      auto t = ParseSeconds(value);
      if (!t) return bad("--until wants seconds from 0 on, not " + Quoted(value));
      args.options.until = *t;
      args.until_given = true;
    } else if (option == "--record") {
      args.record_path = value;
    } else if (option == "--replay") {
      args.replay_path = value;
    }
  }
  // Known before the run, so that hours of it are not spent on a file that cannot be.
  struct Longest {
    const std::string& path;
    const char* option;
    double seconds;
  };
  for (const Longest& longest : {Longest{args.wav_path, "--wav", kLongestWavRun},
                                 Longest{args.gif_path, "--gif", kLongestGifRun}}) {
    if (!longest.path.empty() && args.options.until > longest.seconds) {
      return bad(std::string(longest.option) + " holds at most " +
                 std::to_string(static_cast<int>(longest.seconds)) +
                 " seconds of a run, and --until asks for " + FixedSeconds(args.options.until));
    }
  }
  if (!args.replay_path.empty() && (args.keys_given || args.start_given)) {
    return bad("--replay brings its own keys and clock; it takes no --keys or --start");
  }
  if (!args.replay_path.empty() && !args.record_path.empty()) {
    return bad("--replay and --record cannot be given together");
  }
  return args;
}

// Data files come from beside the runner first, so that a build tree uses its own
// Bricks.efx rather than one an older install left behind.
std::vector<std::string> DataDirectories() {
  std::vector<std::string> dirs;
  if (std::string exe = ExecutableDirectory(); !exe.empty()) dirs.push_back(exe);
  for (std::string& dir : InstalledDataDirectories()) dirs.push_back(std::move(dir));
  return dirs;
}

// Sound out needs the tones and the cut-offs in the order they happened: a tone
// scheduled after a cut-off must not be cut by it. The host keeps no list of its own, so
// a run of hours stays as small as a run of seconds.
class RunnerHost : public HeadlessHost {
 public:
  RunnerHost(HeadlessOptions options, SoundRenderer* sound)
      : HeadlessHost(WithoutToneList(std::move(options))), sound_(sound) {}

  void ToneScheduled(const Tone& tone) override {
    HeadlessHost::ToneScheduled(tone);
    sound_end_ = std::max(sound_end_, tone.end);
    if (sound_) sound_->Add(tone);
  }
  void SoundStopped(double at) override {
    HeadlessHost::SoundStopped(at);
    sound_end_ = std::min(sound_end_, at);
    if (sound_) sound_->StopFrom(at);
  }
  // When the last sound ends.
  double SoundEnd() const { return sound_end_; }

 private:
  static HeadlessOptions WithoutToneList(HeadlessOptions options) {
    options.keep_tones = false;
    return options;
  }

  SoundRenderer* sound_;
  double sound_end_ = 0;
};

// The replay checked against what this run would start from, and the record it began
// with put in place. Nothing when it can be played; else the reason.
std::optional<std::string> ReadyToPlay(const Replay& replay, Host& host) {
  if (auto mismatch = StartMismatch(replay.start, StartHere(host))) return *mismatch;
  std::string error;
  if (!PrepareReplayRecord(host.WorkingDirectory(), replay.start, &error)) return error;
  return std::nullopt;
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Into `out`, opened before the run so that a file that cannot be made is known then.
bool WriteWav(std::ofstream& out, const std::string& path, SoundRenderer& sound,
              double seconds, std::string* error) {
  // Compared before any conversion: a count past 64 bits has no integer to be.
  const double wanted = std::ceil(seconds * kSampleRate);
  if (!(wanted * 2 <= static_cast<double>(kLongestWavData))) {
    *error = "the run is too long for a WAV file";
    return false;
  }
  const auto samples = static_cast<uint64_t>(wanted);
  const uint64_t data_bytes = samples * 2;
  std::string header = "RIFF";
  PutLittleEndian(header, static_cast<uint32_t>(36 + data_bytes), 4);
  header += "WAVEfmt ";
  PutLittleEndian(header, 16, 4);               // size of the format chunk
  PutLittleEndian(header, 1, 2);                // PCM
  PutLittleEndian(header, 1, 2);                // mono
  PutLittleEndian(header, kSampleRate, 4);
  PutLittleEndian(header, kSampleRate * 2, 4);  // bytes per second
  PutLittleEndian(header, 2, 2);                // bytes per frame
  PutLittleEndian(header, 16, 2);               // bits per sample
  header += "data";
  PutLittleEndian(header, static_cast<uint32_t>(data_bytes), 4);

  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::vector<int16_t> block(kSampleRate);
  std::string bytes;
  for (uint64_t done = 0; done < samples;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), samples - done));
    sound.Render(static_cast<double>(done) / kSampleRate, std::span(block.data(), n));
    bytes.clear();
    for (size_t i = 0; i < n; ++i) PutLittleEndian(bytes, static_cast<uint16_t>(block[i]), 2);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    done += n;
  }
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

int Main(int argc, char** argv) {
  LetFileSizeLimitsRefuseWrites();
  Answer answer = Answer::kNone;
  std::optional<Arguments> args = ParseArguments(argc, argv, &answer);
  if (answer == Answer::kHelp) {
    std::cout << kUsage;
    return 0;
  }
  if (answer == Answer::kVersion) {
    std::cout << "quillenmarsh-headless " << QM_VERSION << "\n";
    return 0;
  }
  if (!args) return kExitBadArguments;

  std::optional<Replay> replay;
  if (!args->replay_path.empty()) {
    std::string error;
    replay = ReadReplayFile(args->replay_path, &error);
    if (!replay) {
      std::cerr << "quillenmarsh-headless: " << args->replay_path << ": " << error << "\n";
      return kExitBadArguments;
    }
    if (!args->gif_path.empty() && !args->until_given && replay->end.time > kLongestGifRun) {
      std::cerr << "quillenmarsh-headless: " << args->replay_path << ": a replay of "
                << FixedSeconds(replay->end.time) << " seconds is longer than --gif holds ("
                << static_cast<int>(kLongestGifRun) << ")\n";
      return kExitBadArguments;
    }
    PaceByReplay(*replay, args->options);
    // A replay ends where its recording did.
    if (!args->until_given) args->options.until = std::numeric_limits<double>::infinity();
  }

  bool output_failed = false;
  auto open = [](std::ofstream& file, const std::string& path) {
    if (path.empty()) return true;
    file.open(path, std::ios::binary | std::ios::trunc);
    if (file) return true;
    std::cerr << "quillenmarsh-headless: cannot write " << path << ": " << std::strerror(errno)
              << "\n";
    return false;
  };
  std::ofstream trace;
  std::ofstream wav;
  std::ofstream gif;
  if (!open(trace, args->trace_path) || !open(wav, args->wav_path) ||
      !open(gif, args->gif_path)) {
    return kExitOutputFailed;
  }

  std::optional<SoundRenderer> sound;
  if (wav.is_open()) sound.emplace(kSampleRate);

  args->options.data_directories = DataDirectories();
  const double until = args->options.until;
  RunnerHost host(std::move(args->options), sound ? &*sound : nullptr);
  std::optional<GifMovie> movie;
  if (gif.is_open()) {
    movie.emplace(gif);
    host.OnHundredths([&movie](int64_t k, const FrameImage& image, bool last) {
      movie->Picture(k, image);
      if (last) movie->End(k);
    });
  }
  if (trace.is_open()) {
    host.OnTrace([&trace](const std::string& line) { trace << line << '\n'; });
  }
  std::vector<bool> shot_taken(args->shots.size(), false);
  for (size_t i = 0; i < args->shots.size(); ++i) {
    auto take = [&, i](const FrameImage& image) {
      shot_taken[i] = true;
      std::string error;
      if (!WriteIndexedPng(args->shots[i].path, image, &error)) {
        std::cerr << "quillenmarsh-headless: " << error << "\n";
        output_failed = true;
      }
    };
    if (args->shots[i].time) {
      host.ShotAt(*args->shots[i].time, std::move(take));
    } else {
      host.ShotAtEnd(std::move(take));
    }
  }

  std::optional<ReplayPlayer> player;
  std::optional<ReplayRecorder> recorder;
  InputTap* tap = nullptr;
  if (replay) {
    if (auto why = ReadyToPlay(*replay, host)) {
      std::cerr << "quillenmarsh-headless: " << args->replay_path << ": " << *why << "\n";
      return kExitBadArguments;
    }
    tap = &player.emplace(*replay, host);
  } else if (!args->record_path.empty()) {
    tap = &recorder.emplace(StartHere(host));
  }

  const HeadlessResult result = RunHeadless(host, tap);

  if (recorder) {
    std::string error;
    const std::optional<int> status =
        result.ended ? std::optional<int>(result.status) : std::nullopt;
    if (!WriteReplayFile(args->record_path, recorder->Finish(status, result.score, result.time),
                         &error)) {
      std::cerr << "quillenmarsh-headless: " << error << "\n";
      output_failed = true;
    }
  }

  for (size_t i = 0; i < args->shots.size(); ++i) {
    if (!shot_taken[i]) {
      std::cerr << "quillenmarsh-headless: no shot " << args->shots[i].path
                << ": the run was over at " << FixedSeconds(result.time) << "\n";
    }
  }
  if (trace.is_open()) {
    trace.close();
    if (!trace) {
      std::cerr << "quillenmarsh-headless: cannot write " << args->trace_path << "\n";
      output_failed = true;
    }
  }
  if (movie) {
    std::string error;
    const bool written = movie->Close(&error);
    gif.close();
    if (!written || !gif) {
      std::cerr << "quillenmarsh-headless: cannot write " << args->gif_path
                << (error.empty() ? "" : ": " + error) << "\n";
      output_failed = true;
    }
  }
  if (sound) {
    std::string error;
    if (!WriteWav(wav, args->wav_path, *sound, std::max(result.time, host.SoundEnd()),
                  &error)) {
      std::cerr << "quillenmarsh-headless: " << error << "\n";
      output_failed = true;
    }
  }

  if (result.ended) {
    std::cout << "ended at " << FixedSeconds(result.time) << " status " << result.status << "\n";
  } else {
    std::cout << "stopped at " << FixedSeconds(result.replay_stopped ? result.time : until) << "\n";
  }
  bool replay_reached = true;
  if (player) {
    replay_reached = player->ReachedRecordedEnd(
        result.ended ? std::optional<int>(result.status) : std::nullopt, result.replay_at_end,
        result.score);
    std::cout << ReplayEndLine(replay_reached, result.score) << "\n";
  }
  std::cout.flush();
  if (output_failed) return kExitOutputFailed;
  if (!replay_reached) return kExitReplayLeftItsCourse;
  return result.ended ? result.status : kExitStopped;
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) { return qm::Main(argc, argv); }
