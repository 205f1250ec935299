// The browser's entry: the game on the web host, and the key texts the page asks for
// as keys are pressed. The page learns the status through Module.qm.ended.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace {

EM_JS(void, QmEnded, (int status), { Module.qm.ended(status); });

int Run() {
  qm::WebHost host;
  try {
    qm::Platform pc(host);
    return qm::RunProgram(pc);
  } catch (const qm::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace

// The key text for a keydown (up to two bytes into `out`), 0 for a key the game leaves
// to the browser. The page calls it while the game sleeps, so it must never wait.
extern "C" EMSCRIPTEN_KEEPALIVE int qm_key_text(const char* key, int shortcut, char* out) {
  const std::optional<std::string> text = qm::KeyTextForBrowserKey(key, shortcut != 0);
  if (!text) return 0;
  std::memcpy(out, text->data(), text->size());
  return static_cast<int>(text->size());
}

int main() {
  const int status = Run();
  QmEnded(status);
  return status;
}
