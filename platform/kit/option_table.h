// A program's options as one table: each row is the option's name, its value, its help
// and what it sets, so that parsing, --help and the manual page's list all come from it.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/kit/quoted.h"

namespace qm {

// One option of `Line`, the program's reading of its command line.
template <typename Line>
struct OptionRow {
  std::string_view name;   // "--dir"
  std::string_view value;  // what the help calls its value ("DIR"); empty for a switch
  std::string_view help;   // lines after the first are indented by the help text
  // The option's error when its value is bad, nothing when it took.
  std::optional<std::string> (*apply)(Line& line, std::string_view value);
};

// "-h" is "--help" in every program.
template <typename Line>
const OptionRow<Line>* FindOption(std::span<const OptionRow<Line>> rows, std::string_view name) {
  if (name == "-h") name = "--help";
  for (const OptionRow<Line>& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Applies `args` (without the program's name) in order: "--name value" or "--name=value"
// for an option with a value, "--name" for a switch. Stops at the first bad argument with
// its one line, or as soon as `answered(line)` says an option has answered (--help).
template <typename Line>
std::optional<std::string> ApplyOptions(std::span<const OptionRow<Line>> rows,
                                        std::span<const std::string_view> args, Line& line,
                                        bool (*answered)(const Line& line)) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> value;
    if (const size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionRow<Line>* row = FindOption(rows, name);
    if (row == nullptr) {
      if (!name.starts_with("-")) return "unexpected argument " + Quoted(name);
      return "unknown option " + Quoted(name);
    }
    if (row->value.empty() && value) return std::string(name) + " takes no value";
    if (!row->value.empty() && !value) {
      if (i + 1 >= args.size()) return std::string(name) + " wants " + std::string(row->value);
      value = args[++i];
    }
    if (std::optional<std::string> error = row->apply(line, value.value_or(""))) return error;
    if (answered(line)) return std::nullopt;
  }
  return std::nullopt;
}

// The rows as the help text lists them: "  --name VALUE" padded to `column`, then the
// help, its later lines indented to the column.
template <typename Line>
std::string OptionsHelp(std::span<const OptionRow<Line>> rows, size_t column) {
  std::string text;
  for (const OptionRow<Line>& row : rows) {
    std::string head = "  " + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    head.resize(std::max(head.size() + 1, column), ' ');
    text += head;
    for (const char c : row.help) {
      text += c;
      if (c == '\n') text += std::string(column, ' ');
    }
    text += '\n';
  }
  return text;
}

// What a test or a manual page checks a program's options by: name and value only.
struct OptionName {
  std::string_view name;
  std::string_view value;
};

}  // namespace qm
