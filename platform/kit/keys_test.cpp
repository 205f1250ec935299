// Key names go both ways, so that a recorded trace can be replayed as a script.
#include "platform/kit/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using namespace std::string_literals;

// Runs one table of names and texts through both KeyFromName and KeyName, then tries the edges:
// names that must be refused, and codes without a name, which are still spelled out as numbers.
struct NamedKeyCase {
  const char* name;
  std::string text;
};

TEST(KeysTest, NamesAndTextsGoBothWays) {
  // Extended keys need the s suffix, since a plain literal would end at its leading zero byte. The
  // second byte is the scan code: 'K' is 75, Left.
  const NamedKeyCase cases[] = {
      {"a", "a"},          {"A", "A"},           {"7", "7"},           {":", ":"},
      {"~", "~"},          {"!", "!"},           {"Enter", "\r"},
      {"Backspace", "\b"}, {"Tab", "\t"},        {"Escape", "\x1b"},   {"Space", " "},
      {"Left", "\0K"s},    {"Right", "\0M"s},    {"Up", "\0H"s},       {"Down", "\0P"s},
      {"Home", "\0G"s},    {"End", "\0O"s},      {"PageUp", "\0I"s},   {"PageDown", "\0Q"s},
      {"Insert", "\0R"s},  {"Delete", "\0S"s},   {"F1", "\0;"s},       {"F2", "\0<"s},
      {"F5", "\0?"s},      {"F9", "\0C"s},       {"F10", "\0D"s},      {"F11", "\0\x85"s},
      {"F12", "\0\x86"s},    {"Pause", ""},
  };
  for (const NamedKeyCase& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.text) << c.name;
    EXPECT_EQ(KeyName(c.text), c.name) << c.name;
  }
}

TEST(KeysTest, UnknownNamesGiveNothing) {
  // The space and \x7f are single characters just outside the printable range 33 to 126.
  for (const char* name : {"", " ", "enter", "F13", "F0", "ab", "\x7f"}) {
    EXPECT_FALSE(KeyFromName(name).has_value()) << '"' << name << '"';
  }
}

TEST(KeysTest, KeysWithoutANameShowTheirCodes) {
  EXPECT_EQ(KeyName("\x01"), "#1");
  EXPECT_EQ(KeyName("\x7f"), "#127");
  EXPECT_EQ(KeyName("\0\x63"s), "0:99");
}

}  // namespace
}  // namespace qm
