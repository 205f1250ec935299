// The name entry field: typed characters at the cursor, a "_" mark after them, Backspace
// and Enter. It only polls the keyboard and prints, so it works on either screen.
#include "records/dinput.h"

#include "platform/screen_routines.h"

namespace qm {

namespace {

constexpr char kCursorMark[] = "_";

}  // namespace

std::string DInput(Platform& pc, float MaxLength, float TextColour, float CursorColour) {
  Screen& screen = pc.screen;
  std::string PlayerName;
  std::string key;
  const float StartRow = static_cast<float>(screen.CursorRow());
  const float StartColumn = static_cast<float>(screen.CursorColumn());

  // The check assumes a screen of 80 columns; on 40 a longer field fails at its first
  // cursor move past the edge instead.
  if (MaxLength + StartColumn > 80) {
    screen.PrintText("DInput failed - String line too long");
    if (MaxLength + StartColumn >= 81) {
      screen.SetTextColour(TextColour);
      return PlayerName;
    }
  }

  float TypedCount = 0;
  while (key != std::string(1, key::kEnter)) {
    screen.SetTextColour(CursorColour);
    screen.MoveCursor(StartRow, StartColumn + TypedCount);
    screen.PrintText(kCursorMark);
    screen.SetTextColour(TextColour);

    key = NextKey(pc);

    const unsigned char a = static_cast<unsigned char>(key[0]);
    if (a > 31 && a < 127 && TypedCount != MaxLength) {
      // The character lands on the mark; the next round draws the mark after it.
      screen.MoveCursor(StartRow, StartColumn + TypedCount);
      screen.PrintText(key);
      PlayerName += key;
      TypedCount += 1;
    }
    if (a == static_cast<unsigned char>(key::kBackspace) && TypedCount > 0) {
      TypedCount -= 1;
      PlayerName.pop_back();
      // Blanks where the mark stood; the next round draws it over the removed character.
      screen.MoveCursor(StartRow, StartColumn + TypedCount + 1);
      screen.PrintText(" ");
    }
  }

  screen.MoveCursor(StartRow, StartColumn + TypedCount);
  screen.PrintText(" ");
  screen.SetTextColour(TextColour);
  return PlayerName;
}

}  // namespace qm
