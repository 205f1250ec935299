// The one record of "BrickDat.brk": 15 bytes of name and 10 bytes of score text, each
// padded with blanks, 25 bytes with nothing around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

inline constexpr size_t kNameBytes = 15;
inline constexpr size_t kScoreTextBytes = 10;
inline constexpr size_t kRecordBytes = kNameBytes + kScoreTextBytes;
inline constexpr int64_t kNamePosition = 1;
inline constexpr int64_t kScoreTextPosition = kNamePosition + kNameBytes;

// The score as the file keeps it, before the padding: the number text up to seven
// digits, from eight on a blank and the plain digits, so that it always reads back as the
// same number; " 999999999" for anything that has no room even so.
std::string StoredScoreText(float score);

// The stored score as the check compares it. A text past the range of a single (" 1E+39",
// which the game never writes but a damaged or edited file may hold) is the largest score
// there is: it is what the text says, no game beats it, and so a record is never thrown
// away on a guess that it was damage. Past the range below, it is beaten by any score.
float StoredScoreOf(std::string_view score_text);

// Name and score text together, blank-padded to their fields: what one write puts at
// byte 1. A name longer than its field loses the rest.
std::string HighScoreRecord(std::string_view name, float score);

}  // namespace qm
