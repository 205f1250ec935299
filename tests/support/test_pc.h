// An emulated PC on the virtual-time host, for the unit tests that call the game's
// routines on it directly, with its text screen read back by cell and by row.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "tests/support/screen_contents.h"

namespace qm {

// `HostType` is the headless host or a test's own host built on it, one that watches
// the screen or counts the polls.
template <typename HostType>
struct PcOn {
  explicit PcOn(HeadlessOptions options = {}) : host(std::move(options)), pc(host) {}

  const TextCell& Cell(int row, int column) const { return CellAt(pc.screen, row, column); }
  std::string Text(int row, int column, int length) const {
    return CellsText(pc.screen, row, column, length);
  }
  std::string Row(int row) const { return RowOfCells(pc.screen, row); }

  HostType host;
  Platform pc;
};

using TestPc = PcOn<HeadlessHost>;

// Key i of `keys` arrives at second i + 1, so at i + 1.5 the program has had it; the run
// stops at 600 s.
HeadlessOptions OneKeyASecond(const std::vector<std::string>& keys);

}  // namespace qm
