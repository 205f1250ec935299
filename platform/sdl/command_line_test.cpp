// The window game's command line as a player types it: what each option sets, what
// answers at once, and the one line that refuses a bad one.
#include "platform/sdl/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "tests/support/manual_page.h"

namespace qm {
namespace {

// Lets a test write its arguments as a braced list. The vector behind the span lives only until
// this returns, while the texts are literals that outlast it.
CommandLine Parse(std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> list(args);
  return ParseCommandLine(list);
}

TEST(CommandLineTest, NoArgumentsRunInTheCurrentDirectory) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, CommandLine::Action::kRun);
  EXPECT_EQ(line.options.directory, "");
  EXPECT_FALSE(line.options.user_directory);
  // An optional counts as true here when it holds a value, even false or 0, so a default filled in
  // by the parser would fail this check.
  EXPECT_FALSE(line.options.full_screen || line.options.scale || line.options.scaling ||
               line.options.volume || line.options.muted ||
               line.options.pause_on_focus_loss);
}

TEST(CommandLineTest, OptionsSetWhatTheySay) {
  EXPECT_EQ(Parse({"--dir", "/tmp/x y"}).options.directory, "/tmp/x y");
  // Only the first equals sign parts name from value; the second belongs to the path.
  EXPECT_EQ(Parse({"--dir=/tmp/a=b"}).options.directory, "/tmp/a=b");
  // Giving an option twice is no error: the later value replaces the earlier.
  EXPECT_EQ(Parse({"--dir", "a", "--dir", "b"}).options.directory, "b");
  // A value that looks like an option is still the value.
  EXPECT_EQ(Parse({"--dir", "--help"}).options.directory, "--help");
  EXPECT_TRUE(Parse({"--user-dir"}).options.user_directory);
  const CommandLine line = Parse({"--fullscreen", "--scale", "3", "--scaling=integer"});
  EXPECT_EQ(line.options.full_screen, true);
  EXPECT_EQ(line.options.scale, 3);
  EXPECT_EQ(line.options.scaling, ScalingMode::kInteger);
  // The last of two opposing switches wins.
  EXPECT_EQ(Parse({"--fullscreen", "--windowed"}).options.full_screen, false);
  EXPECT_EQ(Parse({"--scaling", "nearest"}).options.scaling, ScalingMode::kNearest);
  // Volume and mute are kept apart: the volume goes from 0 to 55 across the switch, and the sound
  // stays muted.
  const CommandLine sound = Parse({"--volume", "0", "--mute", "--volume=55"});
  EXPECT_EQ(sound.options.volume, 55);
  EXPECT_EQ(sound.options.muted, true);
  EXPECT_EQ(Parse({"--mute", "--unmute"}).options.muted, false);
  // An empty optional does not equal false, so this also proves that the switch was recorded.
  EXPECT_EQ(Parse({"--no-pause-on-focus-loss"}).options.pause_on_focus_loss, false);
  EXPECT_EQ(Parse({"--no-pause-on-focus-loss", "--pause-on-focus-loss"})
                .options.pause_on_focus_loss,
            true);
}

TEST(CommandLineTest, HelpAndVersionAnswerWhateverFollows) {
  EXPECT_EQ(Parse({"--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"-h", "--bogus"}).action, CommandLine::Action::kHelp);
  // The last --dir lacks its value and would be refused if it were reached, so this shows that
  // parsing ends at --version.
  EXPECT_EQ(Parse({"--user-dir", "--version", "--dir"}).action,
            CommandLine::Action::kVersion);
  // A bad option before them is still refused.
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, CommandLine::Action::kRefused);
}

TEST(CommandLineTest, BadArgumentsAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // A missing value and an empty one differ: "--scale" at the end of the line is told what it
  // wants, while "--volume=" is judged as the value "" and fails the range. "-1" after --volume is
  // taken as its value, so the answer is about the range and not an unknown option. The
  // eleven-digit scale is too large for a 32-bit int and must be refused, not wrapped into range.
  // In the last case each option is good alone and only the pair is refused.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"--bogus=1"}, "unknown option \"--bogus\""},
      {{"level5"}, "unexpected argument \"level5\""},
      {{"--help=me"}, "--help takes no value"},
      {{"--fullscreen=1"}, "--fullscreen takes no value"},
      {{"--scale"}, "--scale wants N"},
      {{"--scale", "0"}, "--scale wants 1 to 16, not \"0\""},
      {{"--scale", "17"}, "--scale wants 1 to 16, not \"17\""},
      {{"--scale", "2.5"}, "--scale wants 1 to 16, not \"2.5\""},
      {{"--scale", " 2"}, "--scale wants 1 to 16, not \" 2\""},
      {{"--scale=99999999999"}, "--scale wants 1 to 16, not \"99999999999\""},
      {{"--volume", "101"}, "--volume wants 0 to 100, not \"101\""},
      {{"--volume", "-1"}, "--volume wants 0 to 100, not \"-1\""},
      {{"--volume=50%"}, "--volume wants 0 to 100, not \"50%\""},
      {{"--volume="}, "--volume wants 0 to 100, not \"\""},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--scaling", "Sharp"}, "--scaling wants sharp, nearest or integer, not \"Sharp\""},
      {{"--dir"}, "--dir wants DIR"},
      {{"--dir="}, "--dir wants a directory"},
      {{"--dir", "a", "--user-dir"},
       "--dir and --user-dir each name the working directory; give one"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    // The expected text is printed on failure to tell which row of the table broke.
    EXPECT_EQ(line.action, CommandLine::Action::kRefused) << c.error;
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndWhereTheFilesLive) {
  // Made-up places, so that finding them below proves the text comes from the argument and not
  // from the machine running the test.
  const std::string text =
      UsageText({"/home/p/.local/share/quillenmarsh", "/home/p/.config/quillenmarsh/q.ini",
                 {"here", "there"}});
  for (const OptionName& option : GameOptionNames()) {
    // Built by appending: g++ 12 at -O2 takes a sum of strings here for an overflow.
    std::string head = "\n  ";
    // For a name --dir with the value DIR, the text sought is a new line, two spaces, "--dir DIR"
    // and a space. That last space keeps a longer word with the same beginning from passing as a
    // match.
    head.append(option.name);
    if (!option.value.empty()) head.append(" ").append(option.value);
    EXPECT_NE(text.find(head + " "), std::string::npos) << option.name;
  }
  // The newline in the pattern requires the path to end its line.
  EXPECT_NE(text.find("/home/p/.local/share/quillenmarsh\n"), std::string::npos);
  EXPECT_NE(text.find("/home/p/.config/quillenmarsh/q.ini\n"), std::string::npos);
  EXPECT_NE(text.find("BrickDat.brk"), std::string::npos);
  EXPECT_NE(text.find("in turn in\n                              here\n"
                      "                              there\n"),
            std::string::npos);
  // Fits a terminal of 80 columns.
  size_t start = 0;
  // The length leaves out the newline, so a line of exactly 80 passes. A longer one is reported
  // and the loop goes on to the next.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  }
}

// The manual page tags every option of the table, and nothing else ("-h" is --help's).
TEST(CommandLineTest, TheManualPageListsTheOptionsOfTheTable) {
  const std::vector<std::string> in_manual =
      TaggedOptions(ManualSection(ReadManualPage("quillenmarsh.6.in"), "OPTIONS"));
  std::set<std::string> manual(in_manual.begin(), in_manual.end());
  // The erase does two jobs: its count proves that the page tags "-h", and without it the sets
  // could not match, as the table has no such row.
  EXPECT_EQ(manual.erase("-h"), 1u);
  std::set<std::string> table;
  for (const OptionName& option : GameOptionNames()) table.emplace(option.name);
  EXPECT_EQ(manual, table);
  // A set hides repeats, so the sizes are compared too: 10 tags with "-h" among them must leave 9
  // names, and a repeated tag would leave fewer.
  EXPECT_EQ(manual.size(), in_manual.size() - 1) << "an option tagged twice";
}

}  // namespace
}  // namespace qm
