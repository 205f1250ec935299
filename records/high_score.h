// The one stored best score in "BrickDat.brk": the award screen behind menu choice 3 and
// the check after every game.
#pragma once

#include "platform/platform.h"

namespace qm {

inline constexpr const char* kHighScoreFileName = "BrickDat.brk";

// Clears the screen, shows a random award title, its stars and the stored record.
// The caller waits for the key.
void AwardScreen(Platform& pc);
// Compares the final score with the stored one and, when it is beaten, asks for the
// name and writes the new record. Leaves the file open as file 1.
void HighScoreCheck(Platform& pc, float score);

}  // namespace qm
