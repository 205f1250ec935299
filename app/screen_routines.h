// The two small routines every screen uses: PrintAt and WaitKey.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qm {

// Moves the cursor to row and column (rounded half to even) and prints the text with a
// line end, so the cursor ends at column 1 of the next row.
void PrintAt(Platform& pc, std::string_view text, float row, float column);
// Polls until a key comes and drops it; a key already waiting ends it at once.
void WaitKey(Platform& pc);

}  // namespace qm
