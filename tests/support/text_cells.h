// The text screen read straight from its cells, for tests that call a routine on a
// Platform of their own rather than take shots through the runner.
#pragma once

#include <string>

#include "platform/screen.h"

namespace qm {

// Row and column both from 1, as the game places its text.
inline const TextCell& CellAt(const Screen& screen, int row, int column) {
  return screen.TextCells()[(row - 1) * kTextColumns + (column - 1)];
}

// The characters of a row, trailing spaces dropped.
inline std::string RowOfCells(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column) {
    text += static_cast<char>(CellAt(screen, row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace qm
