// The trace's lines as text: times in fixed decimals, seeds in their shortest form, file
// bytes in hex.
#include "platform/headless/trace_lines.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/kit/keys.h"

namespace qm {
namespace {

// The shortest text that reads back as the same value. The game seeds with a clock
// reading, a float; shown as a float it reads 43199.96 rather than 43199.9609375.
std::string ShortestNumber(double x) {
  char text[64];
  std::to_chars_result result;
  const auto as_float = static_cast<float>(x);
  if (std::isfinite(x) && static_cast<double>(as_float) == x) {
    result = std::to_chars(text, text + sizeof text, as_float);
  } else {
    result = std::to_chars(text, text + sizeof text, x);
  }
  if (result.ec != std::errc{}) return "?";
  return std::string(text, result.ptr);
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace

std::string FixedSeconds(double t) {
  // The largest double has 309 digits before the point.
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, t, std::chars_format::fixed, 6);
  if (ec != std::errc{}) return "?";
  return std::string(text, end);
}

std::string SeedTraceLine(double t, double x) {
  return FixedSeconds(t) + " seed " + ShortestNumber(x);
}

std::string ToneTraceLine(const Tone& tone) {
  return FixedSeconds(tone.start) + " tone " + std::to_string(tone.frequency) + " " +
         std::to_string(tone.periods);
}

std::string KeyTraceLine(double t, const std::string& key_text) {
  return FixedSeconds(t) + " key " + KeyName(key_text);
}

std::string PauseTraceLine(double t, double seconds) {
  return FixedSeconds(t) + " pause " + FixedSeconds(seconds);
}

std::string WriteTraceLine(double t, std::string_view name, int64_t position,
                           std::span<const uint8_t> bytes) {
  return FixedSeconds(t) + " write " + std::string(name) + " " + std::to_string(position) +
         " " + Hex(bytes);
}

std::string NoticeTraceLine(double t, std::string_view notice) {
  return FixedSeconds(t) + " notice" + (notice.empty() ? "" : " ") + std::string(notice);
}

std::string EndTraceLine(double t, int status) {
  return FixedSeconds(t) + " end " + std::to_string(status);
}

}  // namespace qm
