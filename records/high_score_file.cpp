// The 25-byte record of "BrickDat.brk" and the score text it keeps, which must read back
// as the score it was written for.
#include "records/high_score_file.h"

#include <cstdio>

#include "platform/number_text.h"

namespace qm {

namespace {

// From eight digits on the number text goes to exponent form with seven digits, which
// either does not fit the field (and would leave an older score beside the new name) or
// reads back as another number (10000001 as 1E+07).
constexpr float kFirstEightDigitScore = 1e7f;
// Nine digits behind the blank fill the field; the float nearest to 999999999 is 1E+09.
constexpr float kFirstScoreTooLong = 1e9f;

std::string Padded(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

}  // namespace

std::string StoredScoreText(float score) {
  if (!(score >= kFirstEightDigitScore)) return NumberToText(score);
  if (!(score < kFirstScoreTooLong)) return " 999999999";
  char digits[32];
  std::snprintf(digits, sizeof digits, " %.0f", static_cast<double>(score));
  return digits;
}

float StoredScoreOf(std::string_view score_text) { return TextToNumberOrInfinity(score_text); }

std::string HighScoreRecord(std::string_view name, float score) {
  return Padded(name, kNameBytes) + Padded(StoredScoreText(score), kScoreTextBytes);
}

}  // namespace qm
