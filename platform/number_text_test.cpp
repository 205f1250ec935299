// Number texts both ways, as the score line and the high-score file hold them.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/errors.h"

namespace qm {
namespace {

using namespace std::string_literals;

// The pairs stand on both sides of the switch to the exponent form. 9999999 keeps its seven
// digits, while 10000000 strips to the digit 1 with last power 7, and 7 + 1 is past 7, so it
// prints as 1E+07. Likewise 1e-7 has last power -7 and stays plain, but 1.5e-7 reaches -8.
TEST(NumberTextTest, NumberToText) {
  const struct {
    float x;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {-0.0f, " 0"},
      {1284, " 1284"},
      {-3, "-3"},
      {0.05f, " .05"},
      {-0.5f, "-.5"},
      {123.456f, " 123.456"},
      {1000000, " 1000000"},
      {1234567, " 1234567"},
      {1234567.5f, " 1234568"},
      {9999999, " 9999999"},
      {10000000, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {-12345678, "-1.234568E+07"},
      {16777216, " 1.677722E+07"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {1e-8f, " 1E-08"},
      {3.4028235e38f, " 3.402823E+38"},
      {1.4e-45f, " 1.401298E-45"},
  };
  // A std::string against a const char* compares characters, so the leading blank or minus counts
  // too.
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.x), c.text) << c.x;
}

TEST(NumberTextTest, TextToNumber) {
  const struct {
    // A std::string, not a const char*, so that a text with zero bytes keeps its full length.
    std::string text;
    float x;
  } cases[] = {
      {" 1284     ", 1284},
      {"1284\0\0\0\0\0"s, 1284},
      {"          ", 0},
      {std::string(10, '\0'), 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {" \t\n -3.5E2x", -350},
      {"\r12", 0},  // only blanks, tabs and line feeds are skipped
      {"+7", 7},
      {".05", 0.05f},
      {"1D3", 1000},
      {"2e-1", 0.2f},
      {"1E", 1},
      {"1E+", 1},
      {"12 34", 12},
      {"1.2.3", 1.2f},
      {"--1", 0},
      {" 1.234568E+07", 12345680},
      {"16777217", 16777216},
      {"1E-99", 0},
  };
  // Allows a few units in the last place, so the table doesn't pin exact rounding.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TextToNumber(c.text), c.x) << '"' << c.text << '"';
}

// Compared exactly, which holds because each value survives the cut to seven digits; 10000000
// makes the trip as " 1E+07".
TEST(NumberTextTest, EveryScoreTextReadsBackAsTheScore) {
  for (float x : {0.0f, 7.0f, 1284.0f, 999999.0f, 1234567.0f, 10000000.0f, 0.05f, -3.0f}) {
    EXPECT_EQ(TextToNumber(NumberToText(x)), x) << x;
  }
}

TEST(NumberTextTest, NumbersTooLargeForASingleOverflow) {
  struct Case {
    const char* text;
    float infinity;  // what the reading without the error gives
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case c : {Case{"1E39", inf}, Case{" 1E+39    ", inf}, Case{"-4e38", -inf},
                       Case{"1D99", inf}, Case{"99999999999999999999999999999999999999999", inf}}) {
    // Reaching ADD_FAILURE means nothing was thrown; it records the failure and lets the remaining
    // cases run.
    try {
      TextToNumber(c.text);
      ADD_FAILURE() << c.text << " read";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.message, "Overflow");
      EXPECT_EQ(error.place, "TextToNumber");
    }
    EXPECT_EQ(TextToNumberOrInfinity(c.text), c.infinity) << c.text;
  }
  // The largest single and those just past it that round back to it still read.
  for (const char* text : {"3.4028235E+38", "3.40282356e38"}) {
    // 3.40282356e38 lies above the largest single but less than half a step above, so it rounds
    // down to it instead of to infinity.
    EXPECT_EQ(TextToNumber(text), std::numeric_limits<float>::max()) << text;
    EXPECT_EQ(TextToNumberOrInfinity(text), std::numeric_limits<float>::max()) << text;
  }
  // Too small is no error: it is 0.
  EXPECT_EQ(TextToNumberOrInfinity(" 1E-60"), 0);
}

}  // namespace
}  // namespace qm
