// The check after every game: a final score above the stored one asks for the player's
// name and becomes the new record, if no other game in the folder has beaten it by then.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/number_text.h"
#include "records/dinput.h"
#include "records/high_score.h"
#include "records/high_score_file.h"

namespace qm {

namespace {

// Said where "Congratulations!" would stand, in its colour, when the record was beaten
// by another game while the name was typed.
constexpr const char* kBeatenMeanwhile = "Too late! Someone beat it meanwhile!";
// Shown by the host over the picture while another game holds the record's lock longer
// than a write takes.
constexpr const char* kWaitingForTheRecord = "waiting for another game to finish with the record";

std::string ReadScoreText(Platform& pc) {
  return pc.files.ReadBytesAt(1, kScoreTextPosition, kScoreTextBytes);
}

}  // namespace

void HighScoreCheck(Platform& pc, float score) {
  Screen& screen = pc.screen;
  pc.files.OpenBinaryFile(kHighScoreFileName, 1);
  const std::string score_text = ReadScoreText(pc);
  const float StoredScore = StoredScoreOf(score_text);
  if (StoredScore > 0 && std::isinf(StoredScore)) {
    // The game never writes such a score; whoever looks should learn why no record comes.
    std::string shown = score_text.substr(0, score_text.find_last_not_of(' ') + 1);
    for (char& c : shown) {
      if (c < 32 || c > 126) c = '?';
    }
    std::fprintf(stderr,
                 "%s holds the score \"%s\", past any a game can reach: no game beats it until "
                 "the file is mended\n",
                 kHighScoreFileName, shown.c_str());
  }
  if (!(score > StoredScore)) return;

  screen.PrintText("You have gotten a high score!");
  screen.PrintText("Please enter your name!");
  const std::string PlayerName = DInput(pc, 15, 15, 15);
  {
    // Another game in the same folder may have written a better record while the name
    // was typed, or an editor put another file in its place: the file is opened again by
    // its name, the score read again under the lock, and only one that still beats it is
    // written.
    pc.files.CloseFile(1);
    pc.files.OpenBinaryFile(kHighScoreFileName, 1);
    const FileLock lock(pc.files, 1, kWaitingForTheRecord);
    if (!(score > StoredScoreOf(ReadScoreText(pc)))) {
      screen.PrintText(kBeatenMeanwhile);
      return;
    }
    // Name and score go down in one flushed write, so that no moment leaves the file
    // with the new name beside the old score.
    pc.files.WriteBytesAt(1, kNamePosition, HighScoreRecord(PlayerName, score));
  }
  screen.PrintText("Congratulations!");
}

}  // namespace qm
