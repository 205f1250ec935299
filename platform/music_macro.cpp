// Reads the music macro language. A note's length is counted in units of 1.5 timer
// periods, 96000 of them to a whole note at one quarter note a minute.
#include "platform/music_macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "platform/errors.h"

namespace qm {
namespace {

constexpr uint64_t kUnitsPerMinuteAndQuarter = 96000;
constexpr uint32_t kMaxPeriods = 65535;

[[noreturn]] void BadTune() { IllegalFunctionCall("PlayTune"); }

class TuneReader {
 public:
  TuneReader(std::string_view notes, TuneState state) : state_(state) {
    // Blanks may stand anywhere, even between a note and its length.
    for (char c : notes) {
      if (c != ' ') text_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }

  Tune Read() {
    while (at_ < text_.size()) Command(text_[at_++]);
    return Tune{std::move(parts_), state_};
  }

 private:
  void Command(char c) {
    switch (c) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        Note(c);
        return;
      case 'N': {
        const int n = RequiredNumber(0, 84);
        const uint64_t units = Units(state_.length);
        if (n == 0) {
          Silence(units);
        } else {
          Sound(n, units);
        }
        return;
      }
      case 'P':
        Silence(Units(RequiredNumber(1, 64)));
        return;
      case 'L': state_.length = RequiredNumber(1, 64); return;
      case 'O': state_.octave = RequiredNumber(0, 6); return;
      case 'T': state_.tempo = RequiredNumber(32, 255); return;
      case '<': state_.octave = std::max(state_.octave - 1, 0); return;
      case '>': state_.octave = std::min(state_.octave + 1, 6); return;
      case 'M': Mode(); return;
      default: BadTune();
    }
  }

  void Note(char letter) {
    // Semitones above C of A to G.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};
    int n = 12 * state_.octave + kSemitone[letter - 'A'] + 1;
    if (at_ < text_.size() && (text_[at_] == '#' || text_[at_] == '+')) {
      ++n;
      ++at_;
    } else if (at_ < text_.size() && text_[at_] == '-') {
      --n;
      ++at_;
    }
    if (n < 1 || n > 84) BadTune();
    const std::optional<int> length = Number();
    if (length && (*length < 1 || *length > 64)) BadTune();
    Sound(n, Units(length.value_or(state_.length)));
  }

  void Mode() {
    if (at_ >= text_.size()) BadTune();
    switch (text_[at_++]) {
      case 'F': state_.foreground = true; return;
      case 'B': state_.foreground = false; return;
      case 'N': state_.sounding_eighths = 7; return;
      case 'L': state_.sounding_eighths = 8; return;
      case 'S': state_.sounding_eighths = 6; return;
      default: BadTune();
    }
  }

  std::optional<int> Number() {
    if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      return std::nullopt;
    }
    int value = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      // Anything this large is out of every range; stop growing before it overflows.
      value = std::min(value * 10 + (text_[at_] - '0'), 1000000);
      ++at_;
    }
    return value;
  }

  int RequiredNumber(int low, int high) {
    const std::optional<int> value = Number();
    if (!value || *value < low || *value > high) BadTune();
    return *value;
  }

  // The units of a note of 1/length, with the dots that follow it: each dot makes it
  // half as long again, and only the whole is cut to whole units.
  uint64_t Units(int length) {
    uint64_t numerator = kUnitsPerMinuteAndQuarter;
    uint64_t denominator = static_cast<uint64_t>(state_.tempo) * static_cast<uint64_t>(length);
    while (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      // Past this every part is cut to the longest tone anyway; stopping here keeps the
      // fraction well inside 64 bits.
      if (numerator / denominator <= kMaxPeriods) {
        numerator *= 3;
        denominator *= 2;
      }
    }
    return numerator / denominator;
  }

  void Sound(int note, uint64_t units) {
    const int frequency =
        static_cast<int>(std::nearbyint(440.0 * std::exp2((note - 34) / 12.0)));
    const uint64_t sounding = units * static_cast<uint64_t>(state_.sounding_eighths) / 8;
    const uint64_t silent = units * static_cast<uint64_t>(8 - state_.sounding_eighths) / 8;
    Add(frequency, sounding);
    Add(0, silent);
  }

  void Silence(uint64_t units) { Add(0, units); }

  void Add(int frequency, uint64_t units) {
    const uint64_t periods = std::min<uint64_t>(units * 3 / 2, kMaxPeriods);
    if (periods > 0) parts_.push_back(TunePart{frequency, static_cast<uint32_t>(periods)});
  }

  std::string text_;
  size_t at_ = 0;
  TuneState state_;
  std::vector<TunePart> parts_;
};

}  // namespace

Tune ReadTune(std::string_view notes, TuneState state) {
  return TuneReader(notes, state).Read();
}

}  // namespace qm
