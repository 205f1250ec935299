// The start of the program: the title picture, the seeding of the random generator and
// the speed calibration whose colour band grows under "Calculating Computer Speed".

#include "app/start_up.h"

#include <cmath>
#include <string>

#include "platform/screen_routines.h"
#include "picture/title_picture.h"

namespace qm {

namespace {

constexpr float kCalibrationPasses = 100000;
constexpr float kBandTop = 11;
constexpr float kBandBottom = 15;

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
    for (float y = kBandTop; y <= kBandBottom; ++y) {
      pc.screen.SetPixel(i / 320, y, std::floor(i / 255));
    }
    if (pc.keyboard.PollKey() == cheat_key) {
      session.CheatFlag = "yes";
    }
  }
  const float t1 = pc.clock.ReadClock();
  session.SpeedFactor = ComputeSpeedFactor(t0, t1);
}

}  // namespace qm
