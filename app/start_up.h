// The start-up: title picture, seeding, the speed calibration with its colour band.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

// The letter that, typed during the calibration, turns the cheat moves on.
inline constexpr char kCheatKey = 'z';

// t0 / (t1 x 2); a broken calibration (t1 = 0, a result that is not finite, above 0.5
// or below 0.25) gives 0.5.
float ComputeSpeedFactor(float t0, float t1);

// The title picture, a key, the seeding and the calibration: leaves the screen in
// graphics mode with the band drawn, and the session's speed and cheat flag set.
void RunStartUp(Platform& pc, Session& session);

}  // namespace qm
