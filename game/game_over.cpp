// The game-over sequence and the play-again question, on the game's graphics screen in
// whatever text colour the game left.
#include "game/game_over.h"

#include <string>
#include <string_view>

#include "platform/screen_routines.h"
#include "platform/number_text.h"
#include "records/high_score.h"

namespace qm {

namespace {

// Code 16 is the right-pointing triangle of the PC character set.
constexpr char kMark = 16;
constexpr std::string_view kGameOverLine = "\x10" "Game Over!";
constexpr std::string_view kFinalScoreLine = "\x10" "Final Score";
constexpr float kSlidePause = 0.2f;

// Each print starts one column further right and covers all of the one before but its
// first character, so a trail of marks stays behind.
void Slide(Platform& pc, std::string_view text, float row, float last_column) {
  for (float column = 1; column <= last_column; ++column) {
    PrintAt(pc, text, row, column);
    pc.speaker.PlayTone(0, kSlidePause);
  }
}

}  // namespace

void ShowGameOver(Platform& pc, float score) {
  PrintAt(pc, "OH NO!", 10, 15);
  pc.speaker.PlayTune(kGameOverTune);
  WaitKey(pc);
  pc.screen.ClearScreen();
  Slide(pc, kGameOverLine, 5, 9);
  pc.speaker.PlayTone(0, 4);
  Slide(pc, kFinalScoreLine, 6, 11);
  std::string score_line = NumberToText(score);
  score_line.insert(score_line.begin(), kMark);
  Slide(pc, score_line, 7, 13);
  HighScoreCheck(pc, score);
  pc.screen.ResetPalette();
  WaitKey(pc);
  pc.screen.ClearScreen();
  pc.files.CloseAllFiles();
}

void AskPlayAgain(Platform& pc, Session& session) {
  pc.screen.PrintText("Do you want to play again? (Y/N)");
  for (;;) {
    std::string key = pc.keyboard.PollKey();
    for (char& ch : key) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    if (key == "y") {
      session.Sprites.Rewind();
      return;
    }
    if (key == "n") EndProgram(pc, 0);
  }
}

}  // namespace qm
