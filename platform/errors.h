// The two ways the program stops from deep inside: a service used outside its limits
// (reported on screen, then status 1) and a plain end with a status.
#pragma once

#include <string>
#include <utility>

namespace qm {

// Thrown to end the program; main and the headless runner catch it. Files close
// through their owners' destructors on the way out.
struct ProgramEnd {
  int status = 0;
};

// Thrown by a platform service that is used outside its limits or whose file operation
// the system refuses. The top of the program shows it as the error report.
struct PlatformError {
  std::string message;  // the DOS wording: "Illegal function call", "Path not found", ...
  std::string place;    // the service that failed, e.g. "MoveCursor"
};

[[noreturn]] void Fail(std::string message, std::string place);
[[noreturn]] inline void IllegalFunctionCall(std::string place) {
  Fail("Illegal function call", std::move(place));
}

}  // namespace qm
