// Keys from typed text: what a player on any keyboard layout gets for what they type.
#include "platform/kit/code_page_437.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(KeysFromTextTest, GivesTheCodePageByteForEachCharacter) {
  struct Case {
    const char* text;
    std::string keys;
  } cases[] = {
      {"a", "a"},
      {"Zz 9~", "Zz 9~"},
      {"\xC3\xA9", "\x82"},                  // é
      {"\xC3\x84\xC3\xB6\xC3\x9F", "\x8E\x94\xE1"},  // Äöß
      {"\xCE\xB2\xC2\xB5\xCE\xBC", "\xE1\xE6\xE6"},  // β µ μ as the code page draws them
      {"\xE2\x96\x88", "\xDB"},              // full block
      {"\xC2\xA0", "\xFF"},                  // no-break space, the last code
      {"\xE2\x82\xAC", ""},                  // euro sign: not in the code page
      {"\xF0\x9F\x98\x80x", "x"},            // an emoji is dropped, the rest kept
      {"\r\t\x7F", ""},                      // control characters come from key presses
      {"\xC3", ""},                          // cut-off sequence
      {"\x80" "b\xC3(", "b("},               // stray continuation and broken lead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeysFromText(c.text), c.keys);
  }
}

}  // namespace
}  // namespace qm
