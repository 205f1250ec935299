// Numbers as the game prints and stores them: single precision, 7 significant digits,
// a blank where a plus sign would be, and the exponent form only where plain digits
// would claim more precision than a single holds.
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors.h"

namespace qm {
namespace {

constexpr int kDigits = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string NumberToText(float x) {
  if (!std::isfinite(x)) Fail("Overflow", "NumberToText");
  if (x == 0) return " 0";
  std::string text = x < 0 ? "-" : " ";

  // "d.dddddde+XX": the seven digits, rounded once, and the power of the first.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.*e", kDigits - 1,
                std::fabs(static_cast<double>(x)));
  std::string digits;
  const char* p = scientific;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) digits += *p;
  }
  const int first_power = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  const int last_power = first_power - (count - 1);

  if (std::abs(last_power) <= kDigits && last_power + count <= kDigits) {
    if (last_power >= 0) {
      text += digits + std::string(static_cast<size_t>(last_power), '0');
    } else if (first_power >= 0) {
      const auto point = static_cast<size_t>(first_power) + 1;
      text.append(digits, 0, point).append(".").append(digits, point);
    } else {
      text.append(".").append(static_cast<size_t>(-first_power - 1), '0').append(digits);
    }
    return text;
  }

  text += digits.substr(0, 1);
  if (count > 1) text.append(".").append(digits, 1);
  std::string exponent = std::to_string(std::abs(first_power));
  if (exponent.size() < 2) exponent.insert(0, 1, '0');
  return text + (first_power < 0 ? "E-" : "E+") + exponent;
}

float TextToNumberOrInfinity(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;

  // Copy out the number alone, in the form strtof reads, so that the bytes after it
  // (blanks, zero bytes) never reach the conversion.
  std::string number;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  bool any_digit = false;
  while (at < text.size() && IsDigit(text[at])) {
    number += text[at++];
    any_digit = true;
  }
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    while (at < text.size() && IsDigit(text[at])) {
      number += text[at++];
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' ||
                           text[at] == 'd')) {
    std::string exponent = "e";
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent += text[at++];
    bool exponent_digit = false;
    while (at < text.size() && IsDigit(text[at])) {
      exponent += text[at++];
      exponent_digit = true;
    }
    if (exponent_digit) number += exponent;
  }

  return std::strtof(number.c_str(), nullptr);
}

float TextToNumber(std::string_view text) {
  const float value = TextToNumberOrInfinity(text);
  if (std::isinf(value)) Fail("Overflow", "TextToNumber");
  return value;
}

}  // namespace qm
