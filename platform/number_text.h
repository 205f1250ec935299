// The text form of a number and back, in single precision with 7 significant digits:
// 0 is " 0", 1284 " 1284", -3 "-3", 0.05 " .05", 10000000 " 1E+07".
#pragma once

#include <string>
#include <string_view>

namespace qm {

std::string NumberToText(float x);
// Skips leading blanks, tabs and line feeds, then reads sign, digits, point and exponent
// up to the first other character; no number gives 0. A number past the range of a
// single stops the program with "Overflow".
float TextToNumber(std::string_view text);
// The same reading, but a number past the range of a single gives the infinity of its
// sign: the one value that compares as it does with every score.
float TextToNumberOrInfinity(std::string_view text);

}  // namespace qm
