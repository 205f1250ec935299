// WAV files as the runner's --wav writes them: a RIFF header of 44 bytes, then the samples
// little-endian.
#include "platform/kit/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace qm {
namespace {

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

WavOutcome WriteWav(SoundRenderer& sound, double seconds,
                    const std::function<bool(std::string_view bytes)>& put) {
  // Compared before any conversion: a count past 64 bits has no integer to be.
  const double wanted = std::ceil(seconds * kSampleRate);
  if (!(wanted * 2 <= static_cast<double>(kLongestWavData))) return WavOutcome::kTooLong;
  const auto samples = static_cast<uint64_t>(wanted);
  const uint64_t data_bytes = samples * 2;
  std::string header = "RIFF";
  PutLittleEndian(header, static_cast<uint32_t>(36 + data_bytes), 4);
  header += "WAVEfmt ";
  PutLittleEndian(header, 16, 4);               // size of the format chunk
  PutLittleEndian(header, 1, 2);                // PCM
  PutLittleEndian(header, 1, 2);                // mono
  PutLittleEndian(header, kSampleRate, 4);
  PutLittleEndian(header, kSampleRate * 2, 4);  // bytes per second
  PutLittleEndian(header, 2, 2);                // bytes per frame
  PutLittleEndian(header, 16, 2);               // bits per sample
  header += "data";
  PutLittleEndian(header, static_cast<uint32_t>(data_bytes), 4);
  if (!put(header)) return WavOutcome::kRefused;

  std::vector<int16_t> block(kSampleRate);
  std::string bytes;
  for (uint64_t done = 0; done < samples;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), samples - done));
    sound.Render(static_cast<double>(done) / kSampleRate, std::span(block.data(), n));
    bytes.clear();
    for (size_t i = 0; i < n; ++i) PutLittleEndian(bytes, static_cast<uint16_t>(block[i]), 2);
    if (!put(bytes)) return WavOutcome::kRefused;
    done += n;
  }
  return WavOutcome::kWritten;
}

}  // namespace qm
