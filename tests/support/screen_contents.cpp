// Reading the text cells back: the character byte of each cell, whatever its colours.
#include "tests/support/screen_contents.h"

namespace qm {

const TextCell& CellAt(const Screen& screen, int row, int column) {
  return screen.TextCells()[static_cast<size_t>((row - 1) * kTextColumns + (column - 1))];
}

std::string CellsText(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += static_cast<char>(CellAt(screen, row, c).character);
  }
  return text;
}

std::string RowOfCells(const Screen& screen, int row) {
  std::string text = CellsText(screen, row, 1, kTextColumns);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace qm
