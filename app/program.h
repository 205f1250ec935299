// The whole program from start-up to its end, on any host: the one loop through which
// the screens hand over. Gives the exit status.
#pragma once

#include "platform/platform.h"

namespace qm {

int RunProgram(Platform& pc);

}  // namespace qm
