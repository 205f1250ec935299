// A whole number written as the whole of a text, within bounds: what a program's option
// value, a line of the settings file and a field of a time of day each are.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace qm {

// `text` as a number from `lowest` to `highest`; nothing for anything else: an empty
// text, a space, a plus sign (or a minus for a type without one), a fraction or an
// exponent, another base, digits past what the type holds. Leading zeros are allowed.
template <typename T>
std::optional<T> WholeNumberIn(std::string_view text, T lowest, T highest) {
  T n{};
  const char* const last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, n);
  if (ec != std::errc{} || end != last || n < lowest || n > highest) return std::nullopt;
  return n;
}

}  // namespace qm
