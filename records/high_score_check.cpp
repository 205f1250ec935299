// The check after every game: a final score above the stored one asks for the player's
// name and becomes the new record.
#include "platform/number_text.h"
#include "records/dinput.h"
#include "records/high_score.h"
#include "records/high_score_file.h"

namespace qm {

void HighScoreCheck(Platform& pc, float score) {
  Screen& screen = pc.screen;
  pc.files.OpenBinaryFile(kHighScoreFileName, 1);
  const float StoredScore =
      TextToNumber(pc.files.ReadBytesAt(1, kScoreTextPosition, kScoreTextBytes));
  if (!(score > StoredScore)) return;

  screen.PrintText("You have gotten a high score!");
  screen.PrintText("Please enter your name!");
  const std::string PlayerName = DInput(pc, 15, 15, 15);
  // Name and score go down in one flushed write, so that no moment leaves the file
  // with the new name beside the old score.
  pc.files.WriteBytesAt(1, kNamePosition, HighScoreRecord(PlayerName, score));
  screen.PrintText("Congratulations!");
}

}  // namespace qm
