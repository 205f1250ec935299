// The text form of a number and back, in single precision with 7 significant digits:
// 0 is " 0", 1284 " 1284", -3 "-3", 0.05 " .05", 10000000 " 1E+07".
#pragma once

#include <string>
#include <string_view>

namespace qm {

std::string NumberToText(float x);
// Skips leading blanks, tabs and line feeds, then reads sign, digits, point and exponent
// up to the first other character; no number gives 0.
float TextToNumber(std::string_view text);

}  // namespace qm
