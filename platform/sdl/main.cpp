// The game's entry: no arguments, no configuration. Opens the window and runs the
// program on it; the status is the program's own.
#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_host.h"

int main() {
  std::string error;
  std::unique_ptr<qm::SdlHost> host = qm::SdlHost::Open(&error);
  if (host == nullptr) {
    std::fprintf(stderr, "quillenmarsh: %s\n", error.c_str());
    return 1;
  }
  try {
    qm::Platform pc(*host);
    return qm::RunProgram(pc);
  } catch (const qm::ProgramEnd& end) {
    return end.status;
  }
}
