// The bytes of the record and the score text it keeps, which must read back as the score
// it was written for.
#include "records/high_score_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/number_text.h"

namespace qm {
namespace {

// Checks the pure functions that build the record, with no file or PC involved. HighScoreRecord()
// is compared byte for byte, and score texts are read back through TextToNumber() to show that
// storing a score below 1e9 does not change it.
TEST(HighScoreRecordTest, NameAndScoreFillTheirFieldsWithBlanks) {
  EXPECT_EQ(HighScoreRecord("Ann", 1284), std::string("Ann            ") + " 1284     ");
  EXPECT_EQ(HighScoreRecord("ABCDEFGHIJKLMNO", 5), std::string("ABCDEFGHIJKLMNO") + " 5        ");
  EXPECT_EQ(HighScoreRecord("", 12), std::string(15, ' ') + " 12       ");
  // The name has 17 letters; the last two are cut so that the score still starts at byte 16.
  EXPECT_EQ(HighScoreRecord("ABCDEFGHIJKLMNOPQ", 0), std::string("ABCDEFGHIJKLMNO") + " 0        ");
}

struct StoredCase {
  float score;
  const char* text;
};

class StoredScoreTextTest : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredScoreTextTest, FitsTheFieldAndReadsBack) {
  const StoredCase& c = GetParam();
  const std::string text = StoredScoreText(c.score);
  EXPECT_EQ(text, c.text);
  ASSERT_LT(text.size(), kScoreTextBytes + 1);
  const std::string field = HighScoreRecord("x", c.score).substr(kNameBytes);
  // From 1e9 on the text stays at 999999999, so larger scores cannot read back as themselves.
  if (c.score < 1e9f) {
    EXPECT_EQ(TextToNumber(field), c.score);
  }
}

// 999999936 is the largest float below 1e9, the last score written with its own digits.
INSTANTIATE_TEST_SUITE_P(
    Scores, StoredScoreTextTest,
    testing::Values(StoredCase{0, " 0"}, StoredCase{1284, " 1284"},
                    StoredCase{9999999, " 9999999"},
                    // The number text would say 1E+07 for both.
                    StoredCase{10000000, " 10000000"}, StoredCase{10000001, " 10000001"},
                    StoredCase{123000000, " 123000000"},
                    StoredCase{12345678, " 12345678"}, StoredCase{98765432, " 98765432"},
                    StoredCase{123456792, " 123456792"}, StoredCase{999999936, " 999999936"},
                    StoredCase{1e9f, " 999999999"}, StoredCase{4e9f, " 999999999"},
                    StoredCase{std::numeric_limits<float>::infinity(), " 999999999"}));

TEST(StoredScoreTextTest, EveryWholeScoreBelowTenDigitsReadsBackAsItself) {
  // Takes every whole number up to 100 and then steps of about one percent, which covers the range
  // up to 1e9 in a few thousand rounds at most.
  for (double s = 1; s < 1e9; s = std::floor(s * 1.01) + 1) {
    const float score = static_cast<float>(s);
    const std::string field = HighScoreRecord("", score).substr(kNameBytes);
    ASSERT_EQ(TextToNumber(field), score) << "score " << s << " stored as '" << field << "'";
  }
}

}  // namespace
}  // namespace qm
