// PrintAt and WaitKey, the two routines every screen of the game leans on: a print
// placed by row and column, and a wait for any one key.

#include "platform/screen_routines.h"

namespace qm {

void PrintAt(Platform& pc, std::string_view text, float row, float column) {
  pc.screen.MoveCursor(row, column);
  pc.screen.PrintText(text);
}

std::string NextKey(Platform& pc) {
  // No flush first: a key pressed before the wait ends it, and only that one key goes.
  std::string key_text;
  while (key_text.empty()) key_text = pc.keyboard.PollKey();
  return key_text;
}

void WaitKey(Platform& pc) { NextKey(pc); }

}  // namespace qm
