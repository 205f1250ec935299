// The start of the program: the title picture, the seeding of the random generator and
// the speed calibration whose colour band grows under "Calculating Computer Speed".

#include "app/start_up.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/screen_routines.h"
#include "picture/title_picture.h"

namespace qm {

namespace {

constexpr float kCalibrationPasses = 100000;
constexpr float kBandTop = 11;
constexpr float kBandBottom = 15;

// The column and the colour of calibration pass i.
int BandColumn(float i) { return RoundHalfEven(i / 320); }
float BandColour(float i) { return std::floor(i / 255); }

// The band as passes `first` to `last` leave it: the pixel a column keeps is the one of the
// last pass that wrote it, and a pass's column never goes back, so that pass is found
// near 320 times the column. Each row goes in as one change of the screen.
void DrawBandPasses(Screen& screen, float first, float last) {
  const int from = std::max(BandColumn(first), 0);
  const int to = std::min(BandColumn(last), kScreenWidth - 1);
  if (from > to) return;
  std::array<uint8_t, kScreenWidth> row{};
  for (int x = from; x <= to; ++x) {
    float pass = std::clamp(static_cast<float>(x) * 320 + 160, first, last);
    while (pass > first && BandColumn(pass) > x) --pass;
    while (pass < last && BandColumn(pass + 1) <= x) ++pass;
    row[static_cast<size_t>(x)] = static_cast<uint8_t>(RoundHalfEven(BandColour(pass)));
  }
  for (float y = kBandTop; y <= kBandBottom; ++y) {
    const int offset = static_cast<int>(y) * kScreenWidth + from;
    screen.StoreFrameBytes(offset, row.data() + from, to - from + 1);
  }
}

}  // namespace

float ComputeSpeedFactor(float t0, float t1) {
  // Twice the end time, not the difference: during the day this lands just under 0.5
  // whatever the machine. A calibration across midnight would pace every frame by
  // thousands of ticks and one ending in the first tick after it divides by zero, so
  // anything outside 0.25 to 0.5 is taken as 0.5.
  const float factor = t0 / (t1 * 2);
  if (t1 == 0 || !std::isfinite(factor) || factor > 0.5f || factor < 0.25f) {
    return 0.5f;
  }
  return factor;
}

void RunStartUp(Platform& pc, Session& session) {
  session.CheatFlag = "no";
  LoadTitlePicture(pc, "Bricks.efx");
  WaitKey(pc);
  pc.screen.ClearScreen();
  pc.screen.ResetPalette();
  pc.random.SeedRandom(pc.clock.ReadClock());
  pc.screen.SetScreenMode(ScreenMode::Graphics);
  pc.screen.SetTextColour(15);
  pc.screen.PrintText("Calculating Computer Speed");

  const std::string cheat_key(1, kCheatKey);
  const float t0 = pc.clock.ReadClock();
  for (float i = 1; i <= kCalibrationPasses; ++i) {
    // A host that can promise a stretch of polls with no key and nothing to show (the
    // headless one) has the stretch drawn at once: the same band, the same counts.
    const auto left = static_cast<uint64_t>(kCalibrationPasses - i) + 1;
    if (const uint64_t quiet = pc.keyboard.QuietPolls(left); quiet > 1) {
      const float last = i + static_cast<float>(quiet - 1);
      DrawBandPasses(pc.screen, i, last);
      pc.keyboard.PassQuietPolls(quiet);
      i = last;
      continue;
    }
    for (float y = kBandTop; y <= kBandBottom; ++y) {
      pc.screen.SetPixel(i / 320, y, BandColour(i));
    }
    if (pc.keyboard.PollKey() == cheat_key) {
      session.CheatFlag = "yes";
    }
  }
  const float t1 = pc.clock.ReadClock();
  session.SpeedFactor = ComputeSpeedFactor(t0, t1);
}

}  // namespace qm
