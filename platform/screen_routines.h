// The small routines every screen leans on: PrintAt, WaitKey, and the one loop that waits
// for a key, which the line reader, the name entry field and the error report share.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qm {

// Moves the cursor to row and column (rounded half to even) and prints the text with a
// line end, so the cursor ends at column 1 of the next row.
void PrintAt(Platform& pc, std::string_view text, float row, float column);
// Polls until a key comes and gives its key text; a key already waiting ends it at once.
std::string NextKey(Platform& pc);
// Polls until a key comes and drops it.
void WaitKey(Platform& pc);

}  // namespace qm
