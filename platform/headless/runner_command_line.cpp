// The runner's options, one table: each row is the option's name, its value, its line in
// the help text and what it sets, so that a new option is one row and a field.
#include "platform/headless/runner_command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/headless/trace_lines.h"
#include "platform/kit/quoted.h"
#include "platform/kit/run_link.h"
#include "platform/kit/whole_number.h"

namespace qm {
namespace {

using Row = OptionRow<RunnerCommandLine>;
using Verdict = std::optional<std::string>;

// Takes the whole text or nothing: "1.5" gives 1.5, while "1.5x", an empty text and "-1" are
// refused. The finite test is needed because from_chars also reads "inf" and "nan" as numbers.
std::optional<double> ParseSeconds(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

// The exact count of digits is part of the format: with two digits wanted, "07" is 7 and "7" is
// refused.
std::optional<int> ParseField(std::string_view text, size_t digits, int limit) {
  if (text.size() != digits) return std::nullopt;
  return WholeNumberIn(text, 0, limit);
}

// HH:MM:SS.FF, the hundredths optional.
std::optional<double> ParseTimeOfDay(std::string_view text) {
  // Stands for a time without a fraction. A dot with nothing after it replaces this with an empty
  // text, which is then refused for its length.
  std::string_view hundredths = "00";
  if (size_t dot = text.find('.'); dot != std::string_view::npos) {
    hundredths = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  // The length is tested first, so the two fixed positions can be read in any text that gets past
  // it.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  auto h = ParseField(text.substr(0, 2), 2, 23);
  auto m = ParseField(text.substr(3, 2), 2, 59);
  auto s = ParseField(text.substr(6, 2), 2, 59);
  auto f = ParseField(hundredths, 2, 99);
  if (!h || !m || !s || !f) return std::nullopt;
  // Seconds since midnight: 01:02:03.50 is 3600 + 120 + 3 + 0.5 = 3723.5. The highest time that
  // can be given is 86399.99.
  return *h * 3600.0 + *m * 60.0 + *s + *f / 100.0;
}

// An output with an empty name would silently write nothing.
Verdict OutputFile(std::string& path, std::string_view option, std::string_view value) {
  if (value.empty()) return std::string(option) + " wants a file name";
  path = value;
  return std::nullopt;
}

// The checks of --check run on at most this many threads, whatever the machine.
constexpr unsigned kMostJobs = 1024;

// A row's function gets the command line built so far and the option's value. It returns nothing
// when it has taken the value, else the message that refuses the whole command line. What depends
// on more than one option is left to CheckTogether, as the other options may not have been read
// yet.
constexpr std::array kOptions = {
    Row{"--dir", "DIR",
        "the game's working directory, where BrickDat.brk is kept\n"
        "(default: the current directory), made when missing",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          if (v.empty()) return std::string("--dir wants a directory");
          l.options.host.directory = v;
          // Kept apart from the path because giving the option matters even when it names the
          // current directory: a replay then plays there and not in a folder of its own.
          l.options.directory_given = true;
          return std::nullopt;
        }},
    Row{"--start", "HH:MM:SS.FF", "time of day when the run begins (default 12:00:00.00)",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          auto t = ParseTimeOfDay(v);
          if (!t) return "--start wants HH:MM:SS.FF, not " + Quoted(v);
          l.options.host.start_time_of_day = *t;
          // Noted so that --replay can refuse the option even when the time given equals the
          // default.
          l.options.start_given = true;
          return std::nullopt;
        }},
    Row{"--keys", "\"T:KEY ...\"",
        "type KEY when virtual time reaches T seconds; KEY is one printable\n"
        "character or one of Enter Backspace Tab Escape Space Left Right Up\n"
        "Down Home End PageUp PageDown Insert Delete F1-F12. Pause stops\n"
        "the program's time until the next key, which goes no further.\n"
        "--keys @FILE reads the same entries from FILE, a regular\n"
        "file or a pipe of at most 16 MiB.",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          std::string error;
          auto keys = ParseKeyScript(std::string(v), &error);
          if (!keys) return error;
          l.options.host.keys = std::move(*keys);
          l.options.keys_given = true;
          // The file's name is kept only so that Main can refuse an output that would overwrite
          // it; the keys themselves have been read by now.
          if (v.starts_with("@")) l.options.keys_path = v.substr(1);
          return std::nullopt;
        }},
    Row{"--shot", "T:FILE.png",
        "the screen as it stands at T seconds, in its own raster as an\n"
        "8-bit indexed PNG: 320x200 in graphics, 360x400 in the text mode\n"
        "(may be given many times); T \"end\" is the screen the run ends\n"
        "on, whenever that is",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          // The first colon divides the value, so a file name may hold more of them: "2.5:a:b.png"
          // is the time 2.5 and the file "a:b.png".
          const size_t colon = v.find(':');
          const std::string_view when = v.substr(0, colon);
          std::optional<double> t;
          if (colon != std::string_view::npos && when != "end") t = ParseSeconds(when);
          // Refuses a time that is neither a number nor "end", a value without a colon, and a
          // colon with no file name after it. The colon needs its own test, because a bare "end"
          // passes the first one.
          if ((!t && when != "end") || colon == std::string_view::npos || colon + 1 == v.size()) {
            return "--shot wants T:FILE.png or end:FILE.png, not " + Quoted(v);
          }
          // An empty time stands for "end", and Main then asks the host for the screen at the end
          // of the run.
          l.options.shots.push_back({t, std::string(v.substr(colon + 1))});
          return std::nullopt;
        }},
    Row{"--wav", "FILE",
        "the speaker as 16-bit mono PCM at 48000 Hz, from 0 to the end of\n"
        "the run or of the last tone, whichever is later; with --wav,\n"
        "--until is at most 44600",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          return OutputFile(l.options.wav_path, "--wav", v);
        }},
    Row{"--trace", "FILE",
        "one line per event, virtual seconds with 6 decimals first:\n"
        "  T seed X            the random generator seeded with X\n"
        "  T tone FREQ PERIODS a tone starting at T (FREQ 0 is silence,\n"
        "                      PERIODS of the 1193180/2048 Hz timer)\n"
        "  T key NAME          a scripted key entering the keyboard queue\n"
        "                      (a key dropped by a full queue is not one)\n"
        "  T pause SECONDS     the program paused at T for SECONDS\n"
        "  T write FILE POSITION HEXBYTES\n"
        "  T end STATUS",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          return OutputFile(l.options.trace_path, "--trace", v);
        }},
    Row{"--gif", "FILE",
        "the run as an animated GIF: the screen at each hundredth of a\n"
        "second of the --shot times, a frame wherever it changed (only the\n"
        "changed rectangle, with its own palette), each shown for its\n"
        "exact delay; played once, it stays on the run's last picture.\n"
        "Both screens in one size, 1080x800: a text dot 3x2 pixels, a\n"
        "graphics pixel 3x4 between borders of colour 0.\n"
        "With --gif, --until (or a replay's length) is at most 1000000.",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          return OutputFile(l.options.gif_path, "--gif", v);
        }},
    Row{"--until", "T", "stop the run at T seconds (default 3600; with --replay, none)",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          auto t = ParseSeconds(v);
          if (!t) return "--until wants seconds from 0 on, not " + Quoted(v);
          l.options.host.until = *t;
          // Main lifts the time limit for a replay only when this is not set, so a limit given by
          // the player still cuts the replay short.
          l.options.until_given = true;
          return std::nullopt;
        }},
    Row{"--record", "FILE",
        "keep a replay of the run in FILE (the format is in quillenmarsh(6))",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          return OutputFile(l.options.record_path, "--record", v);
        }},
    Row{"--replay", "FILE",
        "play the replay in FILE instead of a key script: its clock\n"
        "readings and keys, poll by poll, in the directory of --dir, which\n"
        "gets the record the replay began with (a different one there is\n"
        "refused), or without it in a folder of its own, removed after, so\n"
        "that the record in the current directory is never touched. Ends with \"replay: reached the recorded end, final score\n"
        "N\" or \"replay: did not reach the recorded end, final score N\".",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          if (v.empty()) return std::string("--replay wants a file name");
          // From here on a path that is not empty is what says that a replay was asked for, which
          // is why an empty name is refused above.
          l.options.replay_path = v;
          return std::nullopt;
        }},
    Row{"--check", "FILE...",
        "the last option: check every replay FILE after it, each played\n"
        "in memory as --replay would, and say in one line each its name,\n"
        "whether it reached its recorded end and its final score; exits\n"
        "with 0 only when all did. No other file is touched.",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          // Only "--check=FILE" comes here; the files after "--check" are taken before.
          if (v.empty()) return std::string("--check wants replay files");
          l.options.check = true;
          l.options.check_paths.emplace_back(v);
          return std::nullopt;
        }},
    Row{"--jobs", "N", "with --check, check N replays at a time (1 to 1024; default 1)",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          // The help line and the message below spell out 1024 themselves, so a change of
          // kMostJobs has to be made in both as well.
          const std::optional<unsigned> n = WholeNumberIn<unsigned>(v, 1u, kMostJobs);
          if (!n) return "--jobs wants a number from 1 to 1024, not " + Quoted(v);
          l.options.jobs = *n;
          // Lets --jobs without --check be refused even when it asks for the default of 1.
          l.options.jobs_given = true;
          return std::nullopt;
        }},
    Row{"--link", "FILE.rpl",
        "print a link that plays the replay in FILE.rpl in the page: the\n"
        "page's address, then #run= and the replay deflated in base64url",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          if (v.empty()) return std::string("--link wants a replay file");
          l.options.link_path = v;
          return std::nullopt;
        }},
    Row{"--page", "ADDRESS",
        "with --link, the page's address (the default is below)",
        [](RunnerCommandLine& l, std::string_view v) -> Verdict {
          // The link adds its own # after the address, so an address that already has one is
          // refused. An empty address is refused too, because an empty field means that the
          // default page is used.
          if (v.empty() || v.find('#') != std::string_view::npos) {
            return "--page wants the page's address, without a #, not " + Quoted(v);
          }
          l.options.page_address = v;
          return std::nullopt;
        }},
    Row{"--help", "", "this text",
        [](RunnerCommandLine& l, std::string_view) -> Verdict {
          // Any action other than a run also turns off the later checks of this command line, so
          // help is shown even beside options that do not go together.
          l.action = RunnerCommandLine::Action::kHelp;
          return std::nullopt;
        }},
    Row{"--version", "", "the runner's version",
        [](RunnerCommandLine& l, std::string_view) -> Verdict {
          l.action = RunnerCommandLine::Action::kVersion;
          return std::nullopt;
        }},
};

constexpr size_t kHelpColumn = 22;

// What no one option can tell: the options that do not go together.
Verdict CheckTogether(const RunnerOptions& options) {
  // Known before the run, so that hours of it are not spent on a file that cannot be.
  if (const std::optional<OutputLimit> limit = OutputTooShortFor(options, options.host.until)) {
    // By the help text the limits are 44600 and 1000000 seconds and a run without --until has
    // 3600, so only a time the player gave can be refused here. The length of a replay is not
    // known yet; Main makes the same test once it has read the file.
    return std::string(limit->option) + " holds at most " +
           std::to_string(static_cast<int>(limit->seconds)) +
           " seconds of a run, and --until asks for " + FixedSeconds(options.host.until);
  }
  // The flags are tested, not the values, so that an empty key script or the default start time is
  // refused as well.
  if (!options.replay_path.empty() && (options.keys_given || options.start_given)) {
    return std::string("--replay brings its own keys and clock; it takes no --keys or --start");
  }
  if (!options.replay_path.empty() && !options.record_path.empty()) {
    return std::string("--replay and --record cannot be given together");
  }
  // A check or a link runs nothing of its own, so nothing of a run goes with it.
  const bool runs = !options.replay_path.empty() || !options.record_path.empty() ||
                    options.keys_given || options.start_given || options.until_given ||
                    !options.shots.empty() || !options.wav_path.empty() ||
                    !options.trace_path.empty() || !options.gif_path.empty();
  // The directory and the number of jobs are not counted as options of a run: a check needs the
  // first for its title picture and the second for its threads.
  if (options.check && (runs || !options.link_path.empty())) {
    return std::string("--check plays the replays it is given and takes no options of a run");
  }
  if (!options.link_path.empty() && runs) {
    return std::string("--link makes a link and runs nothing; it takes only --page");
  }
  if (options.jobs_given && !options.check) return std::string("--jobs goes with --check");
  if (!options.page_address.empty() && options.link_path.empty()) {
    return std::string("--page goes with --link");
  }
  return std::nullopt;
}

}  // namespace

// Gives the first output that cannot hold a run of this many seconds, the WAV before the GIF, or
// nothing when each one asked for can. A run of exactly the limit still fits: with a limit of
// 44600, 44600 passes and 44600.01 does not.
std::optional<OutputLimit> OutputTooShortFor(const RunnerOptions& options, double seconds) {
  for (const auto& [path, limit] :
       {std::pair{&options.wav_path, OutputLimit{"--wav", kLongestWavRun}},
        std::pair{&options.gif_path, OutputLimit{"--gif", kLongestGifRun}}}) {
    if (!path->empty() && seconds > limit.seconds) return limit;
  }
  return std::nullopt;
}

// Splits the words at --check, applies the options before it through the table and then tests what
// was given together. The caller has to look at the action first: a refused line carries only its
// message.
RunnerCommandLine ParseRunnerCommandLine(std::span<const std::string_view> args) {
  RunnerCommandLine line;
  // Every word after --check is a replay, whatever it looks like: a shell's *.rpl may
  // well give one that begins with a dash.
  std::span<const std::string_view> options = args;
  // Only the bare word is found here; "--check=FILE" is a different word and goes through its row
  // in the table.
  const auto check = std::find(args.begin(), args.end(), std::string_view("--check"));
  // Held back instead of returned at once, so that a wrong option before --check is told first and
  // --help or --version before it still works.
  std::optional<Verdict> check_error;
  if (check != args.end()) {
    // The word --check itself is left out of the options, and any later --check is just one more
    // file name.
    options = args.first(static_cast<size_t>(check - args.begin()));
    line.options.check = true;
    for (auto file = check + 1; file != args.end(); ++file) {
      if (file->empty()) check_error = Verdict(std::string("--check wants file names, not \"\""));
      line.options.check_paths.emplace_back(*file);
    }
    if (line.options.check_paths.empty()) check_error = Verdict(std::string("--check wants replay files"));
  }
  // The last argument tells whether an option such as --help has already turned the command line
  // into something other than a run.
  Verdict error = ApplyOptions<RunnerCommandLine>(
      kOptions, options, line,
      [](const RunnerCommandLine& l) { return l.action != RunnerCommandLine::Action::kRun; });
  if (!error && line.action == RunnerCommandLine::Action::kRun && check_error) {
    error = *check_error;
  }
  if (!error && line.action == RunnerCommandLine::Action::kRun) error = CheckTogether(line.options);
  if (error) {
    // The message is in a variable of its own, so the line can be reset without losing it, and no
    // option set before the error stays behind.
    line = RunnerCommandLine{};
    line.action = RunnerCommandLine::Action::kRefused;
    line.error = std::move(*error);
  }
  return line;
}

// The list of options is made from the table, but the exit statuses are written out by hand and
// have to be kept in step with what Main and CheckAll return.
std::string RunnerUsageText() {
  return "usage: quillenmarsh-headless [options]\n"
         "\n"
         "Plays Quillenmarsh with no window and no sound device, in virtual time.\n"
         "\n" +
         OptionsHelp<RunnerCommandLine>(kOptions, kHelpColumn) +
         "\n"
         "Time model: virtual time moves only when the program lets it. Waiting for a tone to end\n"
         "moves it to the end of that tone; each keyboard poll takes 10 microseconds; a poll loop\n"
         "in which nothing changes jumps straight to the next scripted key (or to --until). Each\n"
         "time it moves, the shots that fell due are taken first (the screen does not change while\n"
         "time runs), then the keys that fell due are typed. There is no wall clock and no\n"
         "randomness: the same arguments always give the same files and the same exit. The\n"
         "times of --keys, --shot and --until run on through a pause; the program's own time,\n"
         "which the trace, the WAV and \"ended at\" count, stands still in it.\n"
         "\n"
         "Exit: when the program ends, \"ended at T status S\" and its status; when --until comes\n"
         "first, or a replay stops where its recording was stopped, \"stopped at T\" and 124; bad\n"
         "arguments or a replay that cannot be played here: 2; an output file that cannot be\n"
         "written: 3; a replay that did not reach its recorded end: 4. With --check: 2 when\n"
         "a replay could not be played here, else 4 when one did not reach its recorded end,\n"
         "else 0.\n"
         "\n"
         "The page's address for --link is " +
         std::string(kDefaultPageAddress) + " unless --page names another.\n";
}

// Built from the same table as the parser and the help, in the table's order, so a new row shows
// up here by itself. An option that takes no value, such as --help, has an empty one.
std::vector<OptionName> RunnerOptionNames() {
  std::vector<OptionName> names;
  for (const Row& row : kOptions) names.push_back({row.name, row.value});
  return names;
}

}  // namespace qm
