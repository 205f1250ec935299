// The exit statuses of the game's programs, named once: the window game, the runner and
// the page end with these, and their manual pages list them from here.
#pragma once

#include <array>
#include <string_view>

namespace qm {

// 0 and 1 are the program's own: the farewell, and the error report ("Hit any key to
// return to system") or a start that could not be made.
inline constexpr int kExitFine = 0;
inline constexpr int kExitFailed = 1;
// An unknown option, a bad value, or a replay that cannot be played here.
inline constexpr int kExitBadArguments = 2;
// An output file that cannot be written.
inline constexpr int kExitOutputFailed = 3;
// A replay that did not reach its recorded end.
inline constexpr int kExitReplayLeftItsCourse = 4;
// A run stopped from outside before the program ended: the runner's --until, or a replay
// stopped where its recording was stopped.
inline constexpr int kExitStopped = 124;

// Which program may end with a status.
enum ProgramSet : unsigned {
  kWindowGame = 1u << 0,
  kRunner = 1u << 1,
};

struct ExitStatusUse {
  int status;
  unsigned programs;  // ProgramSet bits
};

// Every status and the programs that end with it, in order.
inline constexpr std::array kExitStatuses = {
    ExitStatusUse{kExitFine, kWindowGame | kRunner},
    ExitStatusUse{kExitFailed, kWindowGame | kRunner},
    ExitStatusUse{kExitBadArguments, kWindowGame | kRunner},
    ExitStatusUse{kExitOutputFailed, kWindowGame | kRunner},
    ExitStatusUse{kExitReplayLeftItsCourse, kWindowGame | kRunner},
    ExitStatusUse{kExitStopped, kRunner},
};

}  // namespace qm
