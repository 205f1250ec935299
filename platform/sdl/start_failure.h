// A game that cannot start says why on stderr, and, for a player who started it from the
// desktop and has no terminal to read, in a message box as well.
#pragma once

#include <string>

namespace qm {

// Prints "quillenmarsh: LINE" on stderr. When stderr is no terminal and a display can be
// opened, shows LINE in a message box too, from a process of its own, so that the game
// ends at once with its status and nothing ever waits for the box to be closed.
void SayCannotStart(const std::string& line);

}  // namespace qm
