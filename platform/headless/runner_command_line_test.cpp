// The runner's command line as a script writes it: what each option sets, the options
// that do not go together, and a help text that lists every option of the table.
#include "platform/headless/runner_command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/kit/exit_status.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// The list is copied into a vector because ParseRunnerCommandLine takes a span, which needs
// contiguous storage with a name. The views have to live only through the call: a temporary such
// as "--dir=" + dir.Path() lasts until the end of the caller's full expression, and the paths
// checked afterwards are strings of the result's own.
RunnerCommandLine Parse(std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> list(args);
  return ParseRunnerCommandLine(list);
}

// Both spellings are mixed on purpose, "--name=value" in one argument and "--name value" in two,
// so each way of taking a value is exercised.
TEST(RunnerCommandLineTest, OptionsSetWhatTheySay) {
  TempDir dir;
  const RunnerCommandLine line =
      Parse({"--dir=" + dir.Path(), "--start", "01:02:03.04", "--keys", "0.5:Space 2:x",
             "--shot", "1.25:a.png", "--shot=end:b:c.png", "--until", "7", "--wav", "w",
             "--trace", "t", "--gif", "g", "--record", "r"});
  ASSERT_EQ(line.action, RunnerCommandLine::Action::kRun) << line.error;
  const RunnerOptions& o = line.options;
  EXPECT_EQ(o.host.directory, dir.Path());
  // 01:02:03.04 is 1 * 3600 + 2 * 60 + 3 + 0.04 = 3723.04 seconds after midnight.
  EXPECT_DOUBLE_EQ(o.host.start_time_of_day, 3723.04);
  // One --keys argument holds the whole script, here two entries parted by a blank. The size is
  // asserted, not expected, because keys[1] is read next.
  ASSERT_EQ(o.host.keys.size(), 2u);
  EXPECT_DOUBLE_EQ(o.host.keys[1].time, 2);
  ASSERT_EQ(o.shots.size(), 2u);
  EXPECT_EQ(o.shots[0].time, 1.25);
  EXPECT_EQ(o.shots[0].path, "a.png");
  // "end" has no time, and a file name may hold a colon of its own.
  EXPECT_EQ(o.shots[1].time, std::nullopt);
  // The split is at the first colon: "end:b:c.png" gives the time "end" and the path "b:c.png".
  EXPECT_EQ(o.shots[1].path, "b:c.png");
  EXPECT_DOUBLE_EQ(o.host.until, 7);
  EXPECT_TRUE(o.until_given && o.keys_given && o.start_given);
  // Each path is a different letter, so one stored in another's field, or left empty, changes the
  // joined string.
  EXPECT_EQ(o.wav_path + o.trace_path + o.gif_path + o.record_path, "wtgr");

  const RunnerCommandLine plain = Parse({"--replay", "game.rpl"});
  EXPECT_EQ(plain.options.replay_path, "game.rpl");
  EXPECT_FALSE(plain.options.until_given || plain.options.keys_given ||
               plain.options.start_given);
}

// After --check even a word that looks like an option is a file name, so options of the runner
// such as --dir and --jobs must come before it.
TEST(RunnerCommandLineTest, EveryWordAfterCheckIsAReplay) {
  TempDir dir;
  const RunnerCommandLine line =
      Parse({"--dir", dir.Path(), "--jobs=3", "--check", "a.rpl", "--until", "-b.rpl"});
  ASSERT_EQ(line.action, RunnerCommandLine::Action::kRun) << line.error;
  EXPECT_TRUE(line.options.check);
  EXPECT_EQ(line.options.jobs, 3u);
  EXPECT_EQ(line.options.check_paths, (std::vector<std::string>{"a.rpl", "--until", "-b.rpl"}));
  EXPECT_EQ(line.options.host.directory, dir.Path());
  // Shows that "--until" was taken as a path only and not read as an option as well.
  EXPECT_FALSE(line.options.until_given);

  // --page comes before the --link it depends on and is still accepted, so the pairing cannot be
  // judged at the moment --page is read.
  const RunnerCommandLine link = Parse({"--page", "https://example.org/q/", "--link", "a.rpl"});
  ASSERT_EQ(link.action, RunnerCommandLine::Action::kRun) << link.error;
  EXPECT_EQ(link.options.link_path, "a.rpl");
  EXPECT_EQ(link.options.page_address, "https://example.org/q/");
}

// Arguments are read from left to right and the first that settles the outcome wins: a bad one
// ahead of --help or --version refuses the line, while one behind them is never reached.
TEST(RunnerCommandLineTest, HelpAndVersionAnswerWhateverFollows) {
  EXPECT_EQ(Parse({"--help"}).action, RunnerCommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"-h", "--bogus"}).action, RunnerCommandLine::Action::kHelp);
  // Even before options that would not go together.
  EXPECT_EQ(Parse({"--replay", "r", "--record", "s", "--help"}).action,
            RunnerCommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, RunnerCommandLine::Action::kRefused);
  EXPECT_EQ(Parse({"--version", "--until", "soon"}).action, RunnerCommandLine::Action::kVersion);
  EXPECT_EQ(Parse({"--until", "soon", "--version"}).action, RunnerCommandLine::Action::kRefused);
}

TEST(RunnerCommandLineTest, ABadLineIsRefusedWithOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // Pairs that clash or exceed a limit appear in both orders, such as --wav before --until but
  // --gif after it, since the answer must not depend on which came first. For --jobs, 0 and 1025
  // are the nearest values outside the range 1 to 1024, and "2x" shows that a number with a tail
  // is no number.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--keys"}, "--keys wants \"T:KEY ...\""},
      {{"--until"}, "--until wants T"},
      {{"--help=now"}, "--help takes no value"},
      {{"--until", "soon"}, "--until wants seconds from 0 on, not \"soon\""},
      {{"--start", "12:00"}, "--start wants HH:MM:SS.FF, not \"12:00\""},
      {{"--shot", "x:f.png"}, "--shot wants T:FILE.png or end:FILE.png, not \"x:f.png\""},
      {{"--dir", ""}, "--dir wants a directory"},
      // An empty name would silently keep nothing.
      {{"--record", ""}, "--record wants a file name"},
      {{"--replay", ""}, "--replay wants a file name"},
      {{"--wav", "w", "--until", "44600.5"},
       "--wav holds at most 44600 seconds of a run, and --until asks for 44600.500000"},
      {{"--until", "1000001", "--gif=g"},
       "--gif holds at most 1000000 seconds of a run, and --until asks for 1000001.000000"},
      {{"--replay", "r", "--keys", "1:x"},
       "--replay brings its own keys and clock; it takes no --keys or --start"},
      {{"--start", "10:00:00", "--replay", "r"},
       "--replay brings its own keys and clock; it takes no --keys or --start"},
      {{"--replay", "r", "--record", "s"}, "--replay and --record cannot be given together"},
      {{"--check"}, "--check wants replay files"},
      {{"--check", "a.rpl", ""}, "--check wants file names, not \"\""},
      {{"--jobs", "0", "--check", "a.rpl"}, "--jobs wants a number from 1 to 1024, not \"0\""},
      {{"--jobs", "1025", "--check", "a.rpl"},
       "--jobs wants a number from 1 to 1024, not \"1025\""},
      {{"--jobs", "2x", "--check", "a.rpl"}, "--jobs wants a number from 1 to 1024, not \"2x\""},
      {{"--jobs", "2"}, "--jobs goes with --check"},
      {{"--record", "r", "--check", "a.rpl"},
       "--check plays the replays it is given and takes no options of a run"},
      {{"--shot", "1:s.png", "--check=a.rpl"},
       "--check plays the replays it is given and takes no options of a run"},
      {{"--link", "a.rpl", "--check", "b.rpl"},
       "--check plays the replays it is given and takes no options of a run"},
      {{"--link", "a.rpl", "--until", "5"},
       "--link makes a link and runs nothing; it takes only --page"},
      {{"--link", ""}, "--link wants a replay file"},
      {{"--page", "https://example.org/"}, "--page goes with --link"},
      {{"--link", "a.rpl", "--page", "https://example.org/#x"},
       "--page wants the page's address, without a #, not \"https://example.org/#x\""},
  };
  for (const Case& c : cases) {
    const RunnerCommandLine line = ParseRunnerCommandLine(c.args);
    // These are expectations, not assertions, so one failing row does not hide the rows after it;
    // the expected message names the row.
    EXPECT_EQ(line.action, RunnerCommandLine::Action::kRefused) << c.error;
    EXPECT_EQ(line.error, c.error);
    // Nothing of the refused line is kept.
    EXPECT_TRUE(line.options.record_path.empty() && line.options.replay_path.empty());
  }
}

// Each search starts where the previous match ended, so a row that the help lists earlier than the
// table does is not found.
TEST(RunnerCommandLineTest, TheHelpListsEveryOptionOfTheTableInItsOrder) {
  const std::string help = RunnerUsageText();
  size_t from = 0;
  for (const OptionName& option : RunnerOptionNames()) {
    // Built by appending: g++ 12 at -O2 takes a sum of strings here for an overflow.
    std::string head = "\n  ";
    head.append(option.name);
    if (!option.value.empty()) head.append(" ").append(option.value);
    // The line break and two blanks tie the match to the start of a help line, and the blank added
    // behind keeps a name from matching a longer one that begins alike.
    const size_t at = help.find(head + " ", from);
    // Must stop the test: adding to npos would wrap around and give the next search a meaningless
    // start.
    ASSERT_NE(at, std::string::npos) << option.name;
    from = at + head.size();
  }
  // The runner's own options are all there, those a replay needs among them.
  std::vector<std::string_view> names;
  // The loop above would pass on an empty table, so a few names are looked up outright.
  for (const OptionName& option : RunnerOptionNames()) names.push_back(option.name);
  for (std::string_view name : {"--dir", "--keys", "--record", "--replay", "--help"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

// Every status the runner may end with beyond the program's own 0 and 1 is told in the
// help's last paragraph, as the manual page tells them all.
TEST(RunnerCommandLineTest, TheHelpTellsEveryExitStatusOfTheRunner) {
  const std::string help = RunnerUsageText();
  const size_t exit = help.rfind("\nExit: ");
  ASSERT_NE(exit, std::string::npos);
  // When no blank line follows, find gives npos, the largest size_t, and the minimum becomes the
  // end of the text.
  const size_t end = std::min(help.find("\n\n", exit), help.size());
  std::set<int> told;
  for (size_t i = exit; i < end; ++i) {
    // A number counts only from its first digit: in "12" the 2 is skipped because a digit precedes
    // it, and so is a digit joined to a letter. Reading help[i - 1] stays in bounds because
    // help[exit] is a line break, so no digit is met before exit + 1.
    if (!std::isdigit(static_cast<unsigned char>(help[i])) ||
        std::isalnum(static_cast<unsigned char>(help[i - 1]))) {
      continue;
    }
    told.insert(std::atoi(help.c_str() + i));
  }
  // "else 0" after --check's statuses is the program's own.
  told.erase(kExitFine);
  std::set<int> runner;
  for (const ExitStatusUse& use : kExitStatuses) {
    // `programs` is a set of bits, one use being shared by several programs. kExitFailed itself is
    // left out here but is not erased from `told`, so naming it in the paragraph would fail the
    // comparison.
    if ((use.programs & kRunner) != 0 && use.status > kExitFailed) runner.insert(use.status);
  }
  // Comparing whole sets catches both a status the help leaves out and one it tells that the table
  // does not give the runner; telling one twice does no harm.
  EXPECT_EQ(told, runner);
}

}  // namespace
}  // namespace qm
