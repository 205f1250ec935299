// The start-up: the speed factor and its broken readings, the calibration band, the
// cheat key read during it, and the seeding after the title picture's key.

#include "app/start_up.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/palette.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_picture.h"

namespace qm {
namespace {

TEST(ComputeSpeedFactorTest, TwiceTheEndTimeDividesTheStartTime) {
  struct Case {
    float t0, t1, want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c : {
           Case{43200, 43200, 0.5f},
           Case{43200, 43210, 0.4998843f},
           Case{10, 20, 0.25f},  // just after midnight, still kept
           Case{3, 4, 0.375f},
           // Mended: a calibration across midnight, one that ended in the first tick
           // after it, one that began in it, and readings that are no number at all
           // would pace a game by thousands of ticks a frame or by none.
           Case{100, 5, 0.5f},
           Case{86399.95f, 0.05f, 0.5f},
           Case{7, 0, 0.5f},
           Case{0, 0, 0.5f},
           Case{0, 1, 0.5f},
           Case{5, 20, 0.5f},
           Case{nan, 10, 0.5f},
           Case{10, nan, 0.5f},
           Case{inf, 10, 0.5f},
           Case{10, inf, 0.5f},
       }) {
    EXPECT_FLOAT_EQ(ComputeSpeedFactor(c.t0, c.t1), c.want) << c.t0 << " / " << c.t1;
  }
  EXPECT_LT(ComputeSpeedFactor(43200, 43210), 0.5f);
}

// Counts the polls and notes when the generator was seeded, and with what.
class WatchedHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void Poll(bool idle) override {
    ++polls;
    HeadlessHost::Poll(idle);
  }
  void PassQuietPolls(uint64_t count) override {
    polls += static_cast<long>(count);
    HeadlessHost::PassQuietPolls(count);
  }
  // One by one promises no quiet stretch, as the window cannot: every pass is drawn and
  // polled on its own.
  uint64_t QuietPolls(uint64_t most) override {
    return one_by_one ? 0 : HeadlessHost::QuietPolls(most);
  }
  bool one_by_one = false;
  void RandomSeeded(double x) override {
    seeds.push_back(x);
    seed_time = Now();
    polls_at_seed = polls;
    HeadlessHost::RandomSeeded(x);
  }
  long polls = 0;
  long polls_at_seed = 0;
  double seed_time = 0;
  std::vector<double> seeds;
};

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTinyPicture(dir_.File("Bricks.efx")));
  }

  HeadlessOptions Options(std::vector<ScriptedKey> keys = {}, double start = 43200) {
    HeadlessOptions options;
    options.directory = dir_.Path();
    options.keys = std::move(keys);
    options.start_time_of_day = start;
    options.until = 60;
    return options;
  }

  TempDir dir_;
};

TEST_F(StartUpTest, CalibrationDrawsTheBandUnderTheMessage) {
  WatchedHost host(Options());
  Platform pc(host);
  pc.keyboard.Type(" ");
  Session session;
  RunStartUp(pc, session);

  const Screen& screen = pc.screen;
  EXPECT_EQ(screen.Mode(), ScreenMode::Graphics);
  EXPECT_TRUE(screen.CurrentPalette() == DefaultPalette());
  EXPECT_EQ(screen.ReadPixel(319, 199), 0) << "the title picture was not cleared";

  // Each column keeps the colour of the last pass that rounded to it, low 8 bits only.
  struct Column {
    int x, colour;
  };
  for (const Column& column : {Column{1, 1},       // passes 161-479
                               Column{2, 3},       // to 800, which rounds to 2
                               Column{100, 126},   // to 32160, 100.5 to 100
                               Column{101, 127},   // to 32479, 32480 rounds to 102
                               Column{200, 251},   // to 64160
                               Column{201, 252},   // to 64479
                               Column{255, 64},    // to 81759: 320, shown as 64
                               Column{312, 136}}) {  // the last pass, 392
    for (int y = 11; y <= 15; ++y) {
      EXPECT_EQ(screen.ReadPixel(column.x, y), column.colour) << "x=" << column.x << " y=" << y;
    }
  }
  for (int x = 0; x < kScreenWidth; ++x) {
    EXPECT_EQ(screen.ReadPixel(x, 10), 0) << "x=" << x;
    EXPECT_EQ(screen.ReadPixel(x, 16), 0) << "x=" << x;
  }
  for (int x = 313; x < kScreenWidth; ++x) {
    for (int y = 11; y <= 15; ++y) EXPECT_EQ(screen.ReadPixel(x, y), 0) << "x=" << x;
  }

  // "Calculating Computer Speed" in white in the first text row, 26 cells wide.
  int white = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = screen.ReadPixel(x, y);
      ASSERT_TRUE(p == 0 || p == 15) << "x=" << x << " y=" << y;
      if (p == 15) {
        ++white;
        EXPECT_LT(x, 26 * 8);
      }
    }
  }
  EXPECT_GT(white, 100);

  EXPECT_EQ(host.polls - host.polls_at_seed, 100000) << "one poll a pass";
  EXPECT_EQ(session.CheatFlag, "no");
  EXPECT_GT(session.SpeedFactor, 0.4999f);
  EXPECT_LT(session.SpeedFactor, 0.5f);
}

TEST_F(StartUpTest, TheGeneratorIsSeededWithTheClockAfterTheTitleKey) {
  WatchedHost host(Options({{2.5, "x"}}));
  Platform pc(host);
  Session session;
  RunStartUp(pc, session);
  ASSERT_EQ(host.seeds.size(), 1u);
  EXPECT_GE(host.seed_time, 2.5);
  EXPECT_EQ(host.seeds[0], ClockReadingAt(43200 + host.seed_time));
}

TEST_F(StartUpTest, TheCheatKeyIsReadOnlyByTheCalibration) {
  const std::string cheat(1, kCheatKey);
  ASSERT_EQ(cheat, "z");
  struct Case {
    const char* what;
    std::vector<std::string> typed_first;  // while the title picture is up
    std::vector<ScriptedKey> scripted;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"the first key only ends the title", {cheat}, {}, "no"},
      {"the keys after it go to the calibration", {" ", cheat}, {}, "yes"},
      {"far back in the buffer", {" ", "a", "b", "c", "d", "e", cheat}, {}, "yes"},
      {"typed mid-way", {}, {{1, " "}, {1.5, cheat}}, "yes"},
      {"typed twice stays on", {" ", cheat}, {{0.6, cheat}}, "yes"},
      {"upper case and other keys",
       {" ", "Z", "x", key::Extended(key::kF1), std::string{'\0', kCheatKey}},
       {{0.5, "Z"}},
       "no"},
  };
  for (const Case& c : cases) {
    WatchedHost host(Options(c.scripted));
    Platform pc(host);
    for (const std::string& k : c.typed_first) pc.keyboard.Type(k);
    Session session;
    session.CheatFlag = "yes";  // the start-up itself sets it to "no" first
    RunStartUp(pc, session);
    EXPECT_EQ(session.CheatFlag, c.want) << c.what;
    EXPECT_EQ(pc.keyboard.Queued(), 0u) << c.what;
  }
}

TEST_F(StartUpTest, SpeedFactorFromTheClockAroundTheDay) {
  struct Case {
    double start;
    float low, high;
  };
  // The calibration runs a little over a virtual second on this host.
  for (const Case& c : {Case{43200, 0.4999f, 0.49999f},  // midday
                        Case{3, 0.37f, 0.38f},           // 3 / (4 x 2), kept
                        Case{86399.5, 0.5f, 0.5f},       // across midnight: mended
                        Case{0, 0.5f, 0.5f}}) {          // t0 = 0: mended
    WatchedHost host(Options({}, c.start));
    Platform pc(host);
    pc.keyboard.Type(" ");
    Session session;
    RunStartUp(pc, session);
    EXPECT_GE(session.SpeedFactor, c.low) << "start " << c.start;
    EXPECT_LE(session.SpeedFactor, c.high) << "start " << c.start;
  }
}

TEST_F(StartUpTest, AStretchDrawnAtOnceLeavesWhatItsPassesWouldHave) {
  // Keys and shots cut the stretches anywhere: at the first pass, the last, one apart.
  const double pass = HeadlessHost::kPollStep;
  const std::vector<std::vector<ScriptedKey>> scripts = {
      {},
      {{0.1, "z"}},
      {{0.1, "a"}, {0.1 + pass, "b"}, {0.1 + 2.5 * pass, "c"}},
      {{0.3, "q"}, {0.55, "z"}, {0.9, "w"}, {1.0, "Z"}},
  };
  for (size_t s = 0; s < scripts.size(); ++s) {
    std::vector<ScriptedKey> keys = {{0, " "}};
    keys.insert(keys.end(), scripts[s].begin(), scripts[s].end());
    WatchedHost quick(Options(keys));
    WatchedHost slow(Options(keys));
    slow.one_by_one = true;
    std::vector<std::vector<uint8_t>> shots[2];
    int k = 0;
    for (WatchedHost* host : {&quick, &slow}) {
      for (double t : {0.0, 0.25, 0.25 + pass, 0.7, 0.95}) {
        host->ShotAt(t, [&shots, k](const FrameImage& image) {
          shots[k].emplace_back(image.pixels.begin(), image.pixels.end());
        });
      }
      ++k;
    }
    Platform quick_pc(quick), slow_pc(slow);
    Session quick_session, slow_session;
    RunStartUp(quick_pc, quick_session);
    RunStartUp(slow_pc, slow_session);
    EXPECT_EQ(quick_pc.screen.FrameBuffer(), slow_pc.screen.FrameBuffer()) << s;
    EXPECT_EQ(quick.polls, slow.polls) << s;
    EXPECT_EQ(quick.Now(), slow.Now()) << s;
    EXPECT_EQ(quick_session.SpeedFactor, slow_session.SpeedFactor) << s;
    EXPECT_EQ(quick_session.CheatFlag, slow_session.CheatFlag) << s;
    EXPECT_EQ(shots[0], shots[1]) << s;
    EXPECT_EQ(shots[0].size(), 5u) << s;
  }
}

}  // namespace
}  // namespace qm
