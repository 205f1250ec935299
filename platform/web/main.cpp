// The browser's entry: the game on the web host, recorded as a replay, the key texts the
// page asks for as keys are pressed, and the canvas's picture scaled for the page. The
// page learns the status and gets the replay through Module.qm.ended. Given "--replay
// FILE" (a replay the page put in its memory), it plays that instead, as the window
// game's --replay does, and the page gets the closing line through Module.qm.replayEnded.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/exit_status.h"
#include "platform/kit/replay_file.h"
#include "platform/run/run_end.h"
#include "platform/replay.h"
#include "platform/web/sharp_picture.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace {

EM_JS(void, QmEnded, (int status, const char* replay), {
  Module.qm.ended(status, UTF8ToString(replay));
});
EM_JS(void, QmReplayEnded, (int status, const char* line), {
  Module.qm.replayEnded(status, UTF8ToString(line));
});
EM_JS(void, QmReplayStarted, (const char* record), {
  Module.qm.replayStarted(UTF8ToString(record));
});

int Refuse(std::string_view path, const std::string& why) {
  const std::string name(path.substr(path.find_last_of('/') + 1));
  const std::string line = "quillenmarsh: " + name + ": " + why;
  std::fprintf(stderr, "%s\n", line.c_str());
  QmReplayEnded(qm::kExitBadArguments, line.c_str());
  return qm::kExitBadArguments;
}

int PlayReplay(const std::string& path) {
  // A playback's record lives in the page's memory, never in the player's IndexedDB.
  qm::WebHost host(qm::WebHostOptions{false});
  bool too_large = false;
  const std::optional<std::string> text =
      host.PageFiles().ReadPageFile(path, qm::kMaxReplayBytes, &too_large);
  if (!text) {
    return Refuse(path, too_large ? "larger than " + std::to_string(qm::kMaxReplayBytes >> 20) +
                                        " MiB, which no replay is"
                                  : std::string(std::strerror(ENOENT)));
  }
  std::string why;
  const std::optional<qm::Replay> replay = qm::ParseReplay(*text, &why);
  if (!replay) return Refuse(path, why);
  if (const std::optional<std::string> mismatch =
          qm::StartMismatch(replay->start, qm::StartHereButTheRecord(host))) {
    return Refuse(path, *mismatch);
  }
  if (replay->start.record) host.PageFiles().Put(qm::kRecordFileName, *replay->start.record);

  // The playback's time begins with the program, after its files were read.
  host.StartClock();
  qm::ReplayPlayer player(*replay, host);
  host.PlayReplay(&player);
  QmReplayStarted(qm::ReplayRecordLine(replay->start).c_str());
  const qm::RunEnd end = qm::RunToEnd(host, qm::ProgramOptions{}, &player);
  const bool reached = qm::ReachedRecordedEnd(player, end);
  const std::string line = qm::ReplayEndLine(reached, end.score);
  std::printf("%s\n", line.c_str());
  const int status = reached ? end.Status().value_or(qm::kExitFine) : qm::kExitReplayLeftItsCourse;
  QmReplayEnded(status, line.c_str());
  return status;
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

// The canvas's picture (sharp_canvas.js), scaled by the program's code: one for the page,
// which keeps it as long as the page lives. Called while the game sleeps, so none waits.
extern "C" EMSCRIPTEN_KEEPALIVE qm::SharpPicture* qm_picture_new() {
  return std::make_unique<qm::SharpPicture>().release();
}
extern "C" EMSCRIPTEN_KEEPALIVE void qm_picture_resize(qm::SharpPicture* picture, int width,
                                                       int height) {
  picture->Resize(width, height);
}
// Where the page puts the next frame's pixels, four bytes each.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* qm_picture_frame(qm::SharpPicture* picture, int width,
                                                           int height) {
  return picture->Frame(width, height);
}
// The number of runs of canvas rows drawn; qm_picture_rows gives them, first and end.
extern "C" EMSCRIPTEN_KEEPALIVE int qm_picture_draw(qm::SharpPicture* picture, int whole) {
  return static_cast<int>(picture->Draw(whole != 0).size());
}
extern "C" EMSCRIPTEN_KEEPALIVE const qm::SharpPicture::Rows* qm_picture_rows(
    qm::SharpPicture* picture) {
  return picture->Drawn().data();
}
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* qm_picture_output(qm::SharpPicture* picture) {
  return picture->Output();
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--replay") return PlayReplay(argv[2]);
  qm::WebHost host;
  // Every game in the page is recorded, so that the page can give its player (or a
  // test) the replay the runner plays back exactly.
  qm::ReplayRecorder recorder(qm::StartHereButTheRecord(host));
  host.StartClock();
  // The page has no options of its own for the game.
  const qm::RunEnd end = qm::RunToEnd(host, qm::ProgramOptions{}, &recorder);
  qm::Replay replay = recorder.Finish(end.Status(), end.score, end.time);
  // The run began from the record as the game first read it (at "3" or after a game),
  // which another tab may have changed since the page opened.
  replay.start.record = host.PageFiles().RecordAtFirstRead();
  const int status = end.status;
  QmEnded(status, qm::FormatReplay(replay).c_str());
  return status;
}
