// The speaker's schedule as the headless host records it: tone lengths in timer
// periods, tones back to back without drift, the limits of PlayTone, and the tunes.
#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/test_pc.h"

namespace qm {
namespace {

// Plays tones and tunes on a headless host and reads back the tones it recorded, so the checks are
// on the schedule and not on sound. The host's clock starts at 0 and stands still until something
// waits on it, which lets a test tell from Now() whether a call waited and for how long. Parts
// strips a recording to frequencies and lengths for comparing whole tunes, while ExpectBackToBack
// checks the times. Expected lengths are in timer periods of about 1.716 ms.
constexpr double kPeriod = 2048.0 / 1193180.0;

struct Part {
  int frequency;
  uint32_t periods;
  bool operator==(const Part&) const = default;
};

// Lets a failed comparison print readable parts; it has to stay in Part's namespace for GoogleTest
// to find it.
std::ostream& operator<<(std::ostream& out, const Part& part) {
  return out << "{" << part.frequency << " Hz, " << part.periods << "}";
}

// Silences are kept as parts of frequency 0, so a note with a gap after it yields two entries.
std::vector<Part> Parts(const HeadlessHost& host) {
  std::vector<Part> parts;
  for (const Tone& tone : host.Tones()) parts.push_back({tone.frequency, tone.periods});
  return parts;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty schedule and the
// clock at 0.
class SpeakerTest : public ::testing::Test, public TestPc {
 protected:
  // Every tone starts where the one before ended and lasts its periods exactly.
  void ExpectBackToBack(double from) const {
    double at = from;
    for (const Tone& tone : host.Tones()) {
      EXPECT_DOUBLE_EQ(tone.start, at);
      // Subtracting two rounded times loses a few last bits, hence a tolerance here instead of
      // DOUBLE_EQ.
      EXPECT_NEAR(tone.end - tone.start, tone.periods * kPeriod, 1e-12);
      at = tone.end;
    }
  }
};

TEST_F(SpeakerTest, ToneLengthsInTimerPeriods) {
  // The length is floor(1.5 * round(22 * ticks)): 0.2 ticks give 4.4, so 4 steps and 6 periods;
  // 0.4998843 give 11 steps, and 16.5 is cut to 16. 65535 ticks would come to 2162655 periods and
  // are capped at 65535.
  const struct {
    float ticks;
    uint32_t periods;
  } cases[] = {
      {1, 33}, {0.4998843f, 16}, {0.2f, 6}, {0.05f, 1}, {2, 66}, {65535, 65535},
  };
  for (const auto& c : cases) {
    // On a shared speaker every tone would wait for the one before and Tones()[0] would stay the
    // first case's.
    TestPc fresh;
    fresh.pc.speaker.PlayTone(440, c.ticks);
    ASSERT_EQ(fresh.host.Tones().size(), 1u) << c.ticks;
    EXPECT_EQ(fresh.host.Tones()[0].periods, c.periods) << c.ticks;
    EXPECT_EQ(fresh.host.Tones()[0].frequency, 440);
  }
  pc.speaker.PlayTone(0, 1);
  EXPECT_NEAR(host.Tones()[0].end - host.Tones()[0].start, 0.0566, 0.0001);
}

TEST_F(SpeakerTest, TooShortToCountPlaysNothingAndDoesNotWait) {
  pc.speaker.PlayTone(0, 1);
  pc.speaker.PlayTone(440, 0.02f);  // 22 * 0.02 rounds to 0
  EXPECT_EQ(host.Tones().size(), 1u);
  // The first tone is still sounding, yet the clock has not moved: a count of 0 returns before the
  // wait.
  EXPECT_EQ(host.Now(), 0);
}

TEST_F(SpeakerTest, EachToneWaitsForTheOneBeforeAndStartsAtItsEnd) {
  pc.speaker.PlayTone(0, 1);
  EXPECT_EQ(host.Now(), 0);  // returns while the tone plays
  pc.speaker.PlayTone(500, 0.2f);
  pc.speaker.PlayTone(0, 1);
  ASSERT_EQ(host.Tones().size(), 3u);
  ExpectBackToBack(0);
  // The third call waited only until the second tone ended; its own tone is still to be played.
  EXPECT_DOUBLE_EQ(host.Now(), host.Tones()[1].end);
  EXPECT_EQ(pc.speaker.ToneCount(), 3u);
}

TEST_F(SpeakerTest, AToneAfterTheScheduleRanOutStartsNow) {
  pc.speaker.PlayTone(0, 1);
  // One second is well past the first tone's end at about 0.057, so the next start is taken from
  // the clock and not from the old end.
  host.WaitUntil(1);
  pc.speaker.PlayTone(0, 1);
  EXPECT_DOUBLE_EQ(host.Tones()[1].start, 1);
}

TEST_F(SpeakerTest, LengthZeroCutsTheScheduleNow) {
  pc.speaker.PlayTone(440, 100);
  pc.speaker.PlayTone(0, 1);  // waits for the long tone
  const double now = host.Now();
  pc.speaker.PlayTone(0, 0);
  ASSERT_EQ(host.Stops().size(), 1u);
  EXPECT_DOUBLE_EQ(host.Stops()[0], now);
  pc.speaker.PlayTone(440, 1);
  EXPECT_DOUBLE_EQ(host.Tones().back().start, now);
  // Had the stop left the end of the schedule alone, this last call would have waited out the 33
  // periods of the silent tone.
  EXPECT_DOUBLE_EQ(host.Now(), now);
}

TEST_F(SpeakerTest, RefusesWhatThePcCannotPlay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The frequency is rounded before it is checked, so 36.4 is refused as 36 while 36.6 below plays
  // as 37. It is also checked before the length, so 20 Hz is an error even with length 0, which
  // otherwise means stop. NaN fails both range tests because they are written as negated
  // comparisons.
  const struct {
    float frequency;
    float ticks;
  } refused[] = {
      {440, -1},  {440, -0.001f}, {440, 65535.5f}, {440, 1e9f}, {440, nan}, {1, 1},
      {36, 1},    {36.4f, 1},     {-5, 1},         {32768, 1},  {nan, 1},   {20, 0},
  };
  for (const auto& c : refused) {
    try {
      pc.speaker.PlayTone(c.frequency, c.ticks);
      ADD_FAILURE() << c.frequency << " Hz, " << c.ticks << " ticks played";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.message, "Illegal function call");
      EXPECT_EQ(error.place, "PlayTone");
    }
  }
  // Both checks come before anything is scheduled, so a refused call leaves no tone behind.
  EXPECT_TRUE(host.Tones().empty());
  for (float frequency : {0.0f, 37.0f, 36.6f, 32767.0f}) pc.speaker.PlayTone(frequency, 0.05f);
  pc.speaker.PlayTone(0, 65535.4f);
  EXPECT_EQ(Parts(host), (std::vector<Part>{{0, 1}, {37, 1}, {37, 1}, {32767, 1}, {0, 65535}}));
}

TEST_F(SpeakerTest, GameOverTuneInTheForeground) {
  pc.speaker.PlayTone(0, 1);
  const double start = host.Tones()[0].end;
  pc.speaker.PlayTune("L18 MF O2 G# G G- D# D D-");
  std::vector<Part> expected = {{0, 33}};
  // Each note takes 64 periods, 57 sounding and 7 silent.
  for (int frequency : {415, 392, 370, 311, 294, 277}) {
    expected.push_back({frequency, 57});
    expected.push_back({0, 7});
  }
  EXPECT_EQ(Parts(host), expected);
  ExpectBackToBack(0);
  // The tune first waits for the opening tone, then MF makes the call wait for its own six notes,
  // 384 periods or about 0.66 s.
  EXPECT_DOUBLE_EQ(host.Now(), start + 6 * 64 * kPeriod);
}

TEST_F(SpeakerTest, BackgroundTuneReturnsAtOnceAndTheModeCarriesOver) {
  pc.speaker.PlayTune("MB L18 O2 G#");
  EXPECT_EQ(host.Now(), 0);
  // Still in the background, octave 2, length 18; like a tone, it waits for the tune
  // before it to end, and only for that.
  pc.speaker.PlayTune("A");
  EXPECT_DOUBLE_EQ(host.Now(), 64 * kPeriod);
  EXPECT_EQ(Parts(host), (std::vector<Part>{{415, 57}, {0, 7}, {440, 57}, {0, 7}}));
  ExpectBackToBack(0);
  // A tune without notes schedules nothing and skips the first wait, but the switch to the
  // foreground still makes this call wait for the tune already playing.
  pc.speaker.PlayTune("MF");
  EXPECT_DOUBLE_EQ(host.Now(), host.Tones().back().end);
}

TEST(TuneTest, NotesLengthsAndArticulation) {
  const struct {
    const char* notes;
    std::vector<Part> parts;
  } cases[] = {
      // A quarter note at 120 is 200 units: 175 sounding, 25 silent.
      {"O2 A", {{440, 262}, {0, 37}}},
      {"o2 a", {{440, 262}, {0, 37}}},
      {"O2 A+ B- A#", {{466, 262}, {0, 37}, {466, 262}, {0, 37}, {466, 262}, {0, 37}}},
      {"MS O2 A", {{440, 225}, {0, 75}}},
      {"ML O2 A", {{440, 300}}},
      {"O2 A.", {{440, 393}, {0, 55}}},
      {"O2 A..", {{440, 589}, {0, 84}}},
      {"L8 O2 A4", {{440, 262}, {0, 37}}},
      {"L8 O2 A", {{440, 130}, {0, 18}}},
      {"T60 O2 A", {{440, 525}, {0, 75}}},
      {"T255 L64 O2 A", {{440, 6}}},  // 5 units: nothing left for the silent part
      {"N34", {{440, 262}, {0, 37}}},
      {"N0", {{0, 300}}},
      {"P2", {{0, 600}}},
      {"P4.", {{0, 450}}},
      {"O3 C", {{523, 262}, {0, 37}}},
      {"O0 < C", {{65, 262}, {0, 37}}},
      {"O6 > B", {{7902, 262}, {0, 37}}},
      {"O2 > A < < A", {{880, 262}, {0, 37}, {220, 262}, {0, 37}}},
      {"L1 T32 ML O2 A........", {{440, 65535}}},
      {"MF MN L4 T120 O4", {}},
  };
  for (const auto& c : cases) {
    // Octave, length, tempo and mode outlast a tune, so each case needs a fresh speaker.
    TestPc m;
    m.pc.speaker.PlayTune(std::string("MB ") + c.notes);
    EXPECT_EQ(Parts(m.host), c.parts) << c.notes;
  }
}

TEST(TuneTest, BadTunesPlayNothingAndChangeNothing) {
  for (const char* notes : {"X", "L0", "L65", "L", "O7", "O", "T31", "T256", "N85", "N", "P0",
                            "P65", "M", "MX", "O0 C-", "O6 B#", "C0", "C65", "O2 A;", "O3 =X;"}) {
    TestPc m;
    try {
      // The valid start would sound a note and change mode and octave if a tune took effect piece
      // by piece; PlayTune stores the new state and schedules only after the whole text has been
      // read.
      m.pc.speaker.PlayTune(std::string("MB O1 A ") + notes);
      ADD_FAILURE() << notes << " played";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.message, "Illegal function call") << notes;
      EXPECT_EQ(error.place, "PlayTune") << notes;
    }
    EXPECT_TRUE(m.host.Tones().empty()) << notes;
    m.pc.speaker.PlayTune("A");  // the default octave, in the foreground
    ASSERT_EQ(m.host.Tones().size(), 2u) << notes;
    // 1760 Hz is A in octave 4; had O1 been kept, it would be 220.
    EXPECT_EQ(m.host.Tones()[0].frequency, 1760) << notes;
    // Had MB been kept, the call would have returned with the clock still at 0.
    EXPECT_DOUBLE_EQ(m.host.Now(), m.host.Tones()[1].end) << notes;
  }
}

}  // namespace
}  // namespace qm
