// The award screen behind menu choice 3: a title drawn at random, its row of stars and
// the stored record in a colour of its own.
#include <array>
#include <cmath>
#include <string>

#include "records/high_score.h"
#include "records/high_score_file.h"

namespace qm {

namespace {

struct AwardTitle {
  const char* title;
  int stars;
};

// Two titles are underlined one star short, as they always were.
constexpr std::array<AwardTitle, 10> AwardTitles = {{
    {"The Champ!", 10},
    {"Da Bomb!", 7},
    {"Ultimate!", 8},
    {"Best of the Best!", 17},
    {"Best Quillenmarsh!", 18},
    {"Quillenmarsh King!", 18},
    {"Top Player!", 11},
    {"Highest Score!", 14},
    {"Best Player!", 12},
    {"Zindo Award for Best Player!", 28},
}};

// The record and the two bytes behind it, which lie past the end of the file and so
// arrive as zero bytes that show nothing.
constexpr size_t kAwardLineBytes = kRecordBytes + 2;

}  // namespace

void AwardScreen(Platform& pc) {
  Screen& screen = pc.screen;
  screen.ClearScreen();

  const int k = static_cast<int>(std::floor(pc.random.NextRandom() * 10)) + 1;
  const AwardTitle& award = AwardTitles[static_cast<size_t>(k - 1)];
  screen.PrintText(award.title);
  screen.PrintText(std::string(static_cast<size_t>(award.stars), '*'));

  pc.files.OpenBinaryFile(kHighScoreFileName, 1);
  const std::string award_line = pc.files.ReadBytesAt(1, kNamePosition, kAwardLineBytes);
  screen.PrintText("");
  screen.SetTextColour(std::floor(pc.random.NextRandom() * 14) + 1);
  screen.PrintText(award_line);
  screen.PrintText("");
  pc.files.CloseFile(1);
}

}  // namespace qm
