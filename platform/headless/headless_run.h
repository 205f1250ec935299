// Runs the whole program on the virtual-time host: what the runner CLI and the scenario
// tests share.
#pragma once

#include "platform/headless/headless_host.h"

namespace qm {

struct HeadlessResult {
  bool ended = false;  // the program ended by itself; false: stopped at `until`
  int status = 0;      // its exit status when it ended
  double time = 0;     // virtual seconds
};

HeadlessResult RunHeadless(HeadlessHost& host);

}  // namespace qm
