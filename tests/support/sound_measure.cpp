// Sound measurements for the renderer's tests and the whole-program WAV test: both judge
// the samples alone, knowing nothing of how they were made.
#include "tests/support/sound_measure.h"

#include "tests/support/temp_dir.h"

namespace qm {

// Goes from the bytes of a WAV file to samples, from samples to stretches of sound, and from one
// stretch to its pitch. LittleEndian serves ReadMonoWav for header fields and samples alike; it
// checks no bounds, so its caller must know that `count` bytes are there. A SoundBurst holds
// indices, so MeasuredPitch needs the same vector the burst was found in.
uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

std::vector<SoundBurst> SoundBursts(const std::vector<int16_t>& samples, size_t gap) {
  std::vector<SoundBurst> bursts;
  // Starting at a full gap makes the first non-zero sample open a burst, so bursts.back() always
  // has one to extend. With a gap of 2, the samples 0 5 0 5 0 0 5 give bursts 1 to 3 and 6 to 6.
  size_t zeros = gap;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      ++zeros;
      continue;
    }
    if (zeros >= gap) bursts.push_back({i, i});
    bursts.back().last = i;
    zeros = 0;
  }
  return bursts;
}

double MeasuredPitch(const std::vector<int16_t>& s, const SoundBurst& burst,
                     int sample_rate) {
  std::vector<double> crossings;
  for (size_t i = burst.first + 1; i <= burst.last && i < s.size(); ++i) {
    // Negative to zero-or-above counts a crossing once and keeps the divisor from being zero. From
    // -100 to 300 the crossing lies 0.25 of a sample after the first.
    if (s[i - 1] < 0 && s[i] >= 0) {
      crossings.push_back(static_cast<double>(i - 1) +
                          static_cast<double>(s[i - 1]) / (s[i - 1] - s[i]));
    }
  }
  if (crossings.size() < 2) return 0;
  // N crossings span N - 1 periods: at 10, 58 and 106 with 48000 samples a second, 2 * 48000 / 96
  // = 1000 Hz.
  return static_cast<double>(crossings.size() - 1) * sample_rate /
         (crossings.back() - crossings.front());
}

std::optional<std::vector<int16_t>> ReadMonoWav(const std::string& path, int sample_rate) {
  const std::string bytes = ReadWholeFile(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 ||
      bytes.compare(8, 4, "WAVE") != 0) {
    return std::nullopt;
  }
  bool format_ok = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = LittleEndian(bytes, at + 4, 4);
    const size_t body = at + 8;
    // Keeps all reads below within the file, whatever size a chunk claims.
    if (body + size > bytes.size()) return std::nullopt;
    // The last field read ends at byte 16 of the chunk.
    if (id == "fmt " && size >= 16) {
      format_ok = LittleEndian(bytes, body, 2) == 1 &&
                  LittleEndian(bytes, body + 2, 2) == 1 &&
                  LittleEndian(bytes, body + 4, 4) == static_cast<uint32_t>(sample_rate) &&
                  LittleEndian(bytes, body + 14, 2) == 16;
    } else if (id == "data") {
      // The format has to come before the samples.
      if (!format_ok) return std::nullopt;
      std::vector<int16_t> samples(size / 2);
      for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(LittleEndian(bytes, body + 2 * i, 2));
      }
      return samples;
    }
    // RIFF pads chunks to an even length: a body of 5 bytes takes 6.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace qm
