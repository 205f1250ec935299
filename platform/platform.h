// The emulated PC the game talks to: screen, keyboard, speaker, clock, random generator
// and files, all in memory and plain C++, with a Host behind it for time and the world.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/replay.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace qm {

struct Platform {
  explicit Platform(Host& h)
      : host(h), speaker(h), keyboard(h, screen, speaker), clock(h), random(h), files(h) {
    host.Attach(screen, keyboard);
  }
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Puts a replay's recorder or player between the game and the clock, keyboard and
  // speaker, before the program starts.
  void SetTap(InputTap* tap) {
    keyboard.SetTap(tap);
    clock.SetTap(tap);
    speaker.SetTap(tap);
  }

  Host& host;
  Screen screen;
  Speaker speaker;
  Keyboard keyboard;
  Clock clock;
  Random random;
  FileTable files;
};

// Prints the prompt and "? " and gives the line typed up to Enter.
std::string ReadLine(Platform& pc, std::string_view prompt);

// Closes files, stops sound, leaves the screen, and ends with the status.
[[noreturn]] void EndProgram(Platform& pc, int status = 0);

// The report that ends the program on a misuse: on a new line the message and the place,
// then "Hit any key to return to system", a key wait, and status 1. The message also goes
// to stderr, since the window closes with the program.
[[noreturn]] void ShowErrorReport(Platform& pc, const PlatformError& error);

}  // namespace qm
