// Pieces of the key scripts the whole-program scenarios play, and the record they beat.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// One entry of a key script, " SECONDS:KEY", to the millisecond.
std::string At(double seconds, std::string_view key);

// Past the title, through the calibration, "4" in the main menu and a key after "Ta ta!":
// the shortest whole run that ends by itself, with status 0, just after 4 s.
inline const std::string kFarewell = "0:Space 3:4 4:Enter";

// The title's key, then a game on the fastest level, which scores from its first falling
// frame and, with no key, is soon lost.
inline const std::string kFastestGame = "0.1:Space 3:1 4:5";

// After a game whose tune starts at `tune_start` and which beat the stored score: the
// key that ends the game-over wait, the name "A", the key after the congratulation and
// "n" for no other game. The record is written between the Enter and the last key.
std::string NameTheBestScore(double tune_start);

// "Bob" with a score of 3, as BrickDat.brk holds it: any game on the fastest level beats it.
inline const std::string kBob =
    std::string("Bob") + std::string(12, ' ') + " 3" + std::string(8, ' ');

}  // namespace qm
