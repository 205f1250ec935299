// The window game's options, one table: each row is the option's name, its value, its
// line in the help text and what it sets, so that a new option is one row and a field.
#include "platform/sdl/command_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/kit/option_table.h"
#include "platform/kit/quoted.h"
#include "platform/kit/whole_number.h"

namespace qm {
namespace {

using Option = OptionRow<CommandLine>;

// Turns the window game's arguments into a CommandLine and writes its help text from the same
// rows. A row's function stores its value in the line it is given and returns nothing on success
// or the message to show on failure. ParseCommandLine lets ApplyOptions run the rows, then checks
// the pairs that exclude each other, and hands back a fresh refused line on any error.
// GameOptionNames and UsageText read the table as well, so a new row reaches parsing, names and
// help together.
constexpr std::array kOptions = {
    Option{"--fullscreen", "", "start full screen",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             // This option and --windowed write the same field, so when both are given the one
             // applied later decides. The mute and focus pairs work in the same way.
             l.options.full_screen = true;
             return std::nullopt;
           }},
    Option{"--windowed", "", "start in a window",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.full_screen = false;
             return std::nullopt;
           }},
    Option{"--scale", "N",
           "a window of N times 320x240 (1 to 16); without it\n"
           "the largest that fits the screen",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             // The result is stored before it is checked. That is harmless, because on an error
             // ParseCommandLine drops this line and returns a new one.
             l.options.scale = WholeNumberIn(v, 1, 16);
             if (!l.options.scale) return "--scale wants 1 to 16, not " + Quoted(v);
             return std::nullopt;
           }},
    Option{"--scaling", "MODE",
           "sharp (default): every game pixel the same size,\n"
           "edges softened by at most one screen pixel;\n"
           "nearest: plain nearest neighbour;\n"
           "integer: whole screen pixels only, black borders:\n"
           "the whole multiples of each screen's raster (320x200\n"
           "graphics, 360x400 text) nearest 4:3",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             // A name that is not a scaling mode comes back empty, and the message then quotes
             // what was typed.
             l.options.scaling = ScalingModeNamed(v);
             if (!l.options.scaling) {
               return "--scaling wants sharp, nearest or integer, not " + Quoted(v);
             }
             return std::nullopt;
           }},
    Option{"--volume", "N", "loudness of the speaker, 0 to 100 (default 100)",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             // 0 is a legal volume, so the check below relies on the result being empty on failure
             // and not on its being zero.
             l.options.volume = WholeNumberIn(v, 0, 100);
             if (!l.options.volume) return "--volume wants 0 to 100, not " + Quoted(v);
             return std::nullopt;
           }},
    Option{"--mute", "", "start with the sound off",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.muted = true;
             return std::nullopt;
           }},
    Option{"--unmute", "", "start with the sound on",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.muted = false;
             return std::nullopt;
           }},
    Option{"--pause-on-focus-loss", "", "pause when the window loses the focus (default)",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.pause_on_focus_loss = true;
             return std::nullopt;
           }},
    Option{"--no-pause-on-focus-loss", "", "play on when the window loses the focus",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.pause_on_focus_loss = false;
             return std::nullopt;
           }},
    Option{"--dir", "DIR",
           "the game's working directory, where BrickDat.brk\n"
           "is kept (default: the current directory)",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             // An empty name has to be refused here, because ParseCommandLine takes an empty
             // directory to mean that --dir was not given. Let through, it would slip past the
             // check against --user-dir.
             if (v.empty()) return std::string("--dir wants a directory");
             l.options.directory = v;
             return std::nullopt;
           }},
    Option{"--user-dir", "",
           "the player's data folder is the working directory,\n"
           "made when missing (the desktop entry and\n"
           "`make play` start the game so)",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.options.user_directory = true;
             return std::nullopt;
           }},
    Option{"--record", "FILE",
           "keep a replay of the whole run in FILE",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             // The same holds for the two replay files: an empty path stands for an option not
             // given, and the check of --record against --replay depends on it.
             if (v.empty()) return std::string("--record wants a file name");
             l.options.record_path = v;
             return std::nullopt;
           }},
    Option{"--replay", "FILE",
           "play the replay in FILE in real time; Pause holds\n"
           "it, Escape ends it, other keys do nothing; with\n"
           "--dir, in that directory",
           [](CommandLine& l, std::string_view v) -> std::optional<std::string> {
             if (v.empty()) return std::string("--replay wants a file name");
             l.options.replay_path = v;
             return std::nullopt;
           }},
    Option{"--help", "", "this text",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             // Moving the action away from kRun is what stops ApplyOptions, through the condition
             // that ParseCommandLine passes to it.
             l.action = CommandLine::Action::kHelp;
             return std::nullopt;
           }},
    Option{"--version", "", "the game's version",
           [](CommandLine& l, std::string_view) -> std::optional<std::string> {
             l.action = CommandLine::Action::kVersion;
             return std::nullopt;
           }},
};

// Starts from a default line, so options read before the error do not reach the caller along with
// the refusal.
CommandLine Refused(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kRefused;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  // --help and --version answer at once, whatever follows them.
  if (std::optional<std::string> error = ApplyOptions<CommandLine>(
          kOptions, args, line,
          [](const CommandLine& l) { return l.action != CommandLine::Action::kRun; })) {
    return Refused(*error);
  }
  // Help and version leave before the checks on pairs, so "--dir x --user-dir --help" still prints
  // the help.
  if (line.action != CommandLine::Action::kRun) return line;
  // This check waits until the arguments are read, since either option may come first and a row's
  // function looks only at its own value.
  if (line.options.user_directory && !line.options.directory.empty()) {
    return Refused("--dir and --user-dir each name the working directory; give one");
  }
  if (!line.options.record_path.empty() && !line.options.replay_path.empty()) {
    return Refused("--record and --replay cannot be given together");
  }
  return line;
}

// The value word goes along with the name: "N" for --scale, and an empty text for an option that
// takes no value, such as --mute.
std::vector<OptionName> GameOptionNames() {
  std::vector<OptionName> names;
  for (const Option& option : kOptions) names.push_back({option.name, option.value});
  return names;
}

std::string UsageText(const FileLocations& files) {
  std::string text =
      "usage: quillenmarsh [options]\n"
      "\n"
      "Steer a ball over rising bricks, in a window as on a 1990s PC.\n"
      "\n"
      "Options (they win over the settings file, which keeps what the player last\n"
      "changed in the window):\n";
  // The literal lines below are spaced by hand to the same column: two blanks, the 12 letters of
  // BrickDat.brk and 14 more blanks make 28. A change here means spacing those lines anew.
  constexpr size_t kHelpColumn = 28;
  text += OptionsHelp<CommandLine>(kOptions, kHelpColumn);
  text +=
      "\n"
      "Keys of the window (the game never sees them):\n"
      "  Alt+Enter, F11            full screen or window\n"
      "  F12                       screenshot into the working directory, or the\n"
      "                            folder the settings name\n"
      "  Ctrl+Plus, Ctrl+Minus     louder, softer\n"
      "  Ctrl+M                    sound off or on\n"
      "  Ctrl+L                    the link to the run so far, for the page to play:\n"
      "                            printed and put on the clipboard\n"
      "  Pause                     pause; the next key goes on\n"
      "A gamepad plays too: the d-pad or the left stick for a and d, A for Enter,\n"
      "B for Backspace, Start or Guide to pause.\n"
      "\n"
      "Files:\n"
      "  BrickDat.brk              the best score, in the working directory\n"
      "  BrickDat.rpl              the replay of the game that set it, beside it\n"
      "  Bricks.efx                the title picture, looked for in turn in\n";
  // The places are listed in the order given, one to a line and two columns further in than the
  // other help, so that they read as belonging to the title picture. With an empty list, no line
  // is added.
  for (const std::string& place : files.title_picture) {
    text += std::string(kHelpColumn + 2, ' ') + place + "\n";
  }
  text +=
      "  the player's data folder  " +
      files.data_folder +
      "\n"
      "  the settings file         " +
      files.settings_file + "\n";
  return text;
}

}  // namespace qm
