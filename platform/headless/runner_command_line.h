// The runner's command line: what a script asked for, read from the arguments alone, so
// that every option and refusal is tested as text and the help is made from one table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/option_table.h"

namespace qm {

// A WAV counts its bytes in 32 bits: 4 GiB of 16-bit samples at 48000 Hz are 44739 s.
// The sound may go on past the stop by a tone of up to 65535 timer periods (113 s).
inline constexpr double kLongestWavRun = 44600;
// A picture that stands for longer than a GIF's longest delay goes on in a frame of one
// pixel per 655.35 s; a million seconds are at most 1526 of them.
inline constexpr double kLongestGifRun = 1e6;

// What the command line sets. A new option is a field here and a row in the table of
// runner_command_line.cpp, which gives its help line too.
struct RunnerOptions {
  HeadlessOptions host;    // --dir, --start, --keys, --until
  ProgramOptions program;  // what the options tell the game itself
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
  std::string keys_path;  // --keys @FILE
  // --check: the replays to check, no run of its own; with --jobs threads.
  bool check = false;
  std::vector<std::string> check_paths;
  unsigned jobs = 1;
  bool jobs_given = false;
  // --link: the replay to make a link of, and the page's address it goes after.
  std::string link_path;
  std::string page_address;
  bool until_given = false;
  bool directory_given = false;
  bool keys_given = false;
  bool start_given = false;
};

struct RunnerCommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefused };
  Action action = Action::kRun;
  RunnerOptions options;
  std::string error;  // when refused: the one line to print, without the program's name
};

// `args` without the program's name. The first bad argument refuses the whole line.
RunnerCommandLine ParseRunnerCommandLine(std::span<const std::string_view> args);

// The first of --wav and --gif asked for that holds less than `seconds` of a run.
struct OutputLimit {
  const char* option;
  double seconds;
};
std::optional<OutputLimit> OutputTooShortFor(const RunnerOptions& options, double seconds);

// The --help text: usage, every option, the time model and the exit statuses.
std::string RunnerUsageText();

// Every option of the table, in its order, for the checks of the help and the manual.
std::vector<OptionName> RunnerOptionNames();

}  // namespace qm
