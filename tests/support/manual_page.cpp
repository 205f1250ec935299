// Reads the roff of the manual pages just far enough to find their tagged lists.
#include "tests/support/manual_page.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// The lines that follow ".TP": the tags of a list.
std::vector<std::string> Tags(const std::string& section) {
  std::vector<std::string> tags;
  std::istringstream lines(section);
  std::string line;
  bool tag_next = false;
  while (std::getline(lines, line)) {
    if (tag_next) tags.push_back(line);
    // Set after the push, so a ".TP" straight after another ".TP" is itself kept as a tag and
    // still arms the line below it.
    tag_next = line == ".TP";
  }
  return tags;
}

}  // namespace

std::string ReadManualPage(std::string_view name) {
  return ReadWholeFile(std::string(QM_SOURCE_DIR) + "/dist/" + std::string(name));
}

std::string ManualSection(const std::string& page, std::string_view title) {
  // The newline in `head` makes the title match to the end of its line: "EXIT" does not find ".SH
  // EXIT STATUS".
  const std::string head = ".SH " + std::string(title) + "\n";
  size_t from = page.rfind(head, 0) == 0 ? 0 : page.find("\n" + head);
  if (from == std::string::npos) return "";
  if (page[from] == '\n') ++from;
  from += head.size();
  // Starting at the newline that ends the heading lets an empty section, with the next ".SH "
  // right below, come out as "" rather than run on into that one.
  const size_t to = page.find("\n.SH ", from - 1);
  return page.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

std::vector<std::string> TaggedOptions(const std::string& section) {
  std::vector<std::string> options;
  for (const std::string& tag : Tags(section)) {
    // roff writes a hyphen as \-: "\-\-scale" is --scale.
    std::string plain;
    for (size_t i = 0; i < tag.size(); ++i) {
      if (tag[i] == '\\' && i + 1 < tag.size() && tag[i + 1] == '-') continue;
      plain += tag[i];
    }
    for (size_t at = plain.find('-'); at != std::string::npos; at = plain.find('-', at)) {
      // An option starts only at the front of the tag or after a space or quote. From `.BR -h ", "
      // --help` come "-h" and "--help"; the hyphen inside "x-y" is stepped over.
      if (at > 0 && plain[at - 1] != ' ' && plain[at - 1] != '"') {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < plain.size() && (plain[end] == '-' || std::isalnum(static_cast<unsigned char>(plain[end])))) {
        ++end;
      }
      // A lone hyphen leaves `end` at `at + 1` and is dropped.
      if (end > at + 1) options.push_back(plain.substr(at, end - at));
      at = end;
    }
  }
  return options;
}

std::vector<int> TaggedNumbers(const std::string& section) {
  std::vector<int> numbers;
  for (const std::string& tag : Tags(section)) {
    if (tag.rfind(".B ", 0) != 0) continue;
    char* end = nullptr;
    const long n = std::strtol(tag.c_str() + 3, &end, 10);
    // The number must fill the rest of the line: ".B 4" gives 4, while ".B 4x" and ".B " give
    // nothing.
    if (end != tag.c_str() + 3 && *end == '\0') numbers.push_back(static_cast<int>(n));
  }
  return numbers;
}

}  // namespace qm
