// WAV files of the speaker: the header a player's tools read, the samples as the renderer
// made them, little-endian, and the runs a WAV cannot hold refused before a byte is put.
#include "platform/kit/wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

// Runs WriteWav into memory or into counting callbacks and checks the bytes, the outcome and the
// number of puts. Written gathers each put into one string and accepts them all, so LittleEndian
// can then read header fields and samples out of it by offset. The refusal tests pass their own
// callbacks instead, since there the number of puts is what matters.
uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    // Goes from the last byte down, so 80 BB 00 00 gives 0xBB80, 48000. The cast keeps a byte from
    // 0x80 up from spreading its sign over the higher bits.
    value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

std::string Written(SoundRenderer& sound, double seconds, WavOutcome* outcome) {
  std::string file;
  *outcome = WriteWav(sound, seconds, [&file](std::string_view bytes) {
    file.append(bytes);
    return true;
  });
  return file;
}

TEST(WavWriter, TheHeaderTellsPcmMonoAt48000AndTheSamplesAreTheRenderers) {
  const Tone tone{0.1, 0.3, 440, 57};
  SoundRenderer sound;
  sound.Add(tone);
  WavOutcome outcome{};
  const std::string file = Written(sound, 0.5, &outcome);
  ASSERT_EQ(outcome, WavOutcome::kWritten);
  const uint32_t data_bytes = 24000 * 2;
  ASSERT_EQ(file.size(), 44u + data_bytes);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  // RIFF counts what follows its first 8 bytes: 48036 of this file's 48044.
  EXPECT_EQ(LittleEndian(file, 4, 4), 36 + data_bytes);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(file, 16, 4), 16u);      // the format chunk's size
  EXPECT_EQ(LittleEndian(file, 20, 2), 1u);       // PCM
  EXPECT_EQ(LittleEndian(file, 22, 2), 1u);       // one channel
  EXPECT_EQ(LittleEndian(file, 24, 4), 48000u);   // samples a second
  EXPECT_EQ(LittleEndian(file, 28, 4), 96000u);   // bytes a second
  EXPECT_EQ(LittleEndian(file, 32, 2), 2u);       // bytes a sample
  EXPECT_EQ(LittleEndian(file, 34, 2), 16u);      // bits a sample
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(LittleEndian(file, 40, 4), data_bytes);

  SoundRenderer same;
  same.Add(tone);
  std::vector<int16_t> expected(24000);
  same.Render(0, expected);
  size_t sounding = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Narrowing to 16 bits brings the sign back: FF FF reads as 65535 and becomes -1.
    ASSERT_EQ(static_cast<int16_t>(LittleEndian(file, 44 + 2 * i, 2)), expected[i]) << i;
    if (expected[i] != 0) ++sounding;
  }
  // Two silent renderings would also match sample for sample.
  EXPECT_GT(sounding, 9000u) << "the tone is in the file";
}

TEST(WavWriter, AFractionOfASampleIsAWholeOne) {
  SoundRenderer sound;
  WavOutcome outcome{};
  // One and a half samples round up to two, 4 bytes after the header.
  EXPECT_EQ(Written(sound, 1.5 / 48000, &outcome).size(), 44u + 4u);
  EXPECT_EQ(Written(sound, 0, &outcome).size(), 44u);
  EXPECT_EQ(outcome, WavOutcome::kWritten);
}

TEST(WavWriter, ARunLongerThanAWavHoldsPutsNothing) {
  // Whole samples that fit, as seconds; one sample more is the first length refused. NaN compares
  // false with any bound, so a plain "greater than" check would let it through.
  const double longest = static_cast<double>(kLongestWavData / 2) / kSampleRate;
  for (const double seconds : {longest + 1.0 / kSampleRate, 1e15, 1e300,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
    SoundRenderer sound;
    int puts = 0;
    EXPECT_EQ(WriteWav(sound, seconds, [&puts](std::string_view) {
                 ++puts;
                 return true;
               }),
              WavOutcome::kTooLong)
        << seconds;
    EXPECT_EQ(puts, 0) << seconds;
  }
}

TEST(WavWriter, ARefusedPutStopsTheWriting) {
  SoundRenderer sound;
  int puts = 0;
  // Takes the first put and refuses the second; a count still at 2 shows that nothing was put
  // after the refusal.
  EXPECT_EQ(WriteWav(sound, 5, [&puts](std::string_view) { return ++puts < 2; }),
            WavOutcome::kRefused);
  EXPECT_EQ(puts, 2) << "the header, then the first second's samples";
}

}  // namespace
}  // namespace qm
