// Quoting outside text for a one-line message.
#include "platform/kit/quoted.h"

namespace qm {

std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The quote and the backslash are escaped too, so neither can pass for the closing quote or an
    // escape: a tab becomes \x09.
    if (c >= 32 && c <= 126 && c != '"' && c != '\\') {
      quoted += static_cast<char>(c);
    } else {
      quoted += "\\x";
      quoted += kDigits[c >> 4];
      quoted += kDigits[c & 15];
    }
  }
  quoted += '"';
  // Gives the full length, not the length left out.
  if (text.size() > kShown) quoted += "... (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

}  // namespace qm
