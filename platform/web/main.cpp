// The browser's entry: the game on the web host, recorded as a replay, and the key
// texts the page asks for as keys are pressed. The page learns the status and gets the
// replay through Module.qm.ended.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/errors.h"
#include "platform/kit/replay_file.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace {

EM_JS(void, QmEnded, (int status, const char* replay), {
  Module.qm.ended(status, UTF8ToString(replay));
});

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
  qm::WebHost host;
  // Every game in the page is recorded, so that the page can give its player (or a
  // test) the replay the runner plays back exactly.
  qm::ReplayRecorder recorder(qm::StartHere(host));
  qm::ProgramReport report;
  int status = 0;
  try {
    qm::Platform pc(host);
    pc.SetTap(&recorder);
    status = qm::RunProgram(pc, &report);
  } catch (const qm::ProgramEnd& end) {
    status = end.status;
  }
  const std::string replay = qm::FormatReplay(recorder.Finish(status, report.score, host.Now()));
  QmEnded(status, replay.c_str());
  return status;
}
