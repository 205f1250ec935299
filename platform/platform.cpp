// The services that use several devices at once: reading a typed line, ending the
// program, and the error report that ends it on a misuse.
#include "platform/platform.h"

#include <cstdio>

#include "platform/screen_routines.h"

namespace qm {
namespace {

bool IsPrintable(const std::string& key_text) {
  return key_text.size() == 1 && key_text[0] >= 32 && key_text[0] <= 126;
}

// Where the cursor stands one cell back, across the start of a line.
void StepBack(Screen& screen) {
  if (screen.CursorColumn() > 1) {
    screen.MoveCursor(static_cast<float>(screen.CursorRow()),
                      static_cast<float>(screen.CursorColumn() - 1));
  } else if (screen.CursorRow() > 1) {
    screen.MoveCursor(static_cast<float>(screen.CursorRow() - 1),
                      static_cast<float>(kTextColumns));
  }
}

void StopEverything(Platform& pc) {
  pc.files.CloseAllFiles();
  pc.speaker.PlayTone(0, 0);
}

}  // namespace

std::string ReadLine(Platform& pc, std::string_view prompt) {
  Screen& screen = pc.screen;
  screen.WriteText(std::string(prompt) + "? ");
  std::string line;
  for (;;) {
    const std::string key_text = NextKey(pc);
    if (key_text[0] == key::kEnter && key_text.size() == 1) break;
    if (key_text[0] == key::kBackspace && key_text.size() == 1) {
      if (line.empty()) continue;
      line.pop_back();
      StepBack(screen);
      const int row = screen.CursorRow();
      const int column = screen.CursorColumn();
      screen.WriteText(" ");
      screen.MoveCursor(static_cast<float>(row), static_cast<float>(column));
    } else if (IsPrintable(key_text)) {
      line += key_text;
      screen.WriteText(key_text);
    }
  }
  // A line that filled its row to column 40 has already moved on to the next row.
  if (screen.CursorColumn() != 1) screen.PrintText("");
  return line;
}

void EndProgram(Platform& pc, int status) {
  StopEverything(pc);
  throw ProgramEnd{status};
}

void ShowErrorReport(Platform& pc, const PlatformError& error) {
  const std::string line = error.message + " in " + error.place;
  // Told on stderr before the key wait, so that it survives a window closed during it.
  std::fprintf(stderr, "%s\n", line.c_str());
  Screen& screen = pc.screen;
  if (screen.CursorColumn() != 1) screen.PrintText("");
  screen.PrintText(line);
  screen.PrintText("Hit any key to return to system");
  try {
    WaitKey(pc);
  } catch (const ProgramEnd&) {
    // A window closed on the report still ends in failure.
  }
  StopEverything(pc);
  throw ProgramEnd{1};
}

}  // namespace qm
