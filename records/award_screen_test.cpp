// The award screen: the title and stars the random draw picks, the stored record in a
// colour of its own, and a file that is only ever read.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/high_score.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

struct Award {
  const char* title;
  int stars;
};

// A second copy of the table in award_screen.cpp, which is out of reach in an unnamed namespace.
// Titles, star counts and order must change in both, since k - 1 indexes each. "Da Bomb!" has 8
// characters over 7 stars and "Ultimate!" 9 over 8.
constexpr Award kAwards[10] = {
    {"The Champ!", 10},        {"Da Bomb!", 7},
    {"Ultimate!", 8},          {"Best of the Best!", 17},
    {"Best Quillenmarsh!", 18}, {"Quillenmarsh King!", 18},
    {"Top Player!", 11},       {"Highest Score!", 14},
    {"Best Player!", 12},      {"Zindo Award for Best Player!", 28},
};

// 15 bytes of name, 5 of score and 5 blanks make 25, so the 27-byte read runs two bytes past the
// end.
const std::string kAnn = std::string("Ann") + std::string(12, ' ') + " 1284" + "     ";

HeadlessOptions InDirectory(const TempDir& dir) {
  HeadlessOptions options;
  options.directory = dir.Path();
  return options;
}

// The main menu's screen: red cells, the colour of its last line.
struct MenuScreen : TestPc {
  explicit MenuScreen(const TempDir& dir) : TestPc(InDirectory(dir)) {
    pc.screen.SetTextBackground(12);
    pc.screen.SetTextColour(9);
    // Counts writes from the host's trace. The callback holds this, so the object must stay in
    // place while the host can call it.
    host.OnTrace([this](const std::string& line) {
      if (line.find(" write ") != std::string::npos) ++writes;
    });
  }

  int writes = 0;
};

TEST(AwardScreenTest, TitleStarsAndColourComeFromTheDraws) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir.File(kHighScoreFileName), kAnn));
  MenuScreen menu(dir);
  Random twin(menu.host);  // starts where the game's generator starts
  std::set<int> titles, colours;

  for (int run = 0; run < 200; ++run) {
    // Must mirror AwardScreen draw for draw, title first and colour second, or the twin drifts
    // from the game's generator. A draw of 0.37 gives floor(3.7) + 1 = 4, "Best of the Best!".
    const int k = static_cast<int>(std::floor(twin.NextRandom() * 10)) + 1;
    const int colour = static_cast<int>(std::floor(twin.NextRandom() * 14)) + 1;
    // AwardScreen leaves its drawn colour set, so without this reset the next title would fail the
    // check for colour 9.
    menu.pc.screen.SetTextColour(9);

    AwardScreen(menu.pc);

    SCOPED_TRACE("title " + std::to_string(k));
    ASSERT_EQ(menu.Row(1), kAwards[k - 1].title);
    ASSERT_EQ(menu.Row(2), std::string(kAwards[k - 1].stars, '*'));
    ASSERT_EQ(menu.Row(3), "");
    ASSERT_EQ(menu.Row(4), kAnn + std::string(2, '\0'));
    ASSERT_EQ(menu.Row(5), "");
    // The two zero bytes show nothing but still take up coloured cells, hence 27 columns and not
    // 25.
    for (int column = 1; column <= 27; ++column) {
      ASSERT_EQ(menu.Cell(4, column).colour, colour);
      ASSERT_EQ(menu.Cell(4, column).background, 12);
    }
    ASSERT_EQ(menu.Cell(1, 1).colour, 9);
    ASSERT_EQ(menu.Cell(2, 1).colour, 9);
    // A cell no text reaches shows that the clear used the menu's background.
    ASSERT_EQ(menu.Cell(25, 40).background, 12);
    ASSERT_EQ(menu.pc.screen.CursorRow(), 6);
    titles.insert(k);
    colours.insert(menu.Cell(4, 1).colour);
  }

  EXPECT_EQ(titles.size(), 10u);
  EXPECT_EQ(colours, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(menu.writes, 0);
}

struct FileCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::optional<std::string> file;  // nothing: no file at all
};

class AwardFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(AwardFileTest, ShowsTheFirstTwentySevenBytesAndWritesNothing) {
  TempDir dir;
  const std::string path = dir.File(kHighScoreFileName);
  const std::optional<std::string>& file = GetParam().file;
  if (file) {
    ASSERT_TRUE(WriteWholeFile(path, *file));
  }
  MenuScreen menu(dir);

  AwardScreen(menu.pc);

  // Builds the expected 27 bytes by cutting or zero-filling: "Ann" gains 24 zero bytes, and the
  // longer file keeps only "XY" of its tail.
  std::string line = file.value_or("").substr(0, 27);
  line.resize(27, '\0');
  // Row drops trailing blanks, so the expected line does too; zero bytes are not blanks and stay.
  EXPECT_EQ(menu.Row(4), line.substr(0, line.find_last_not_of(' ') + 1));
  // Holds for the NoFile case too: opening creates the file, which stays empty.
  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(ReadWholeFile(path), file.value_or(""));
  EXPECT_EQ(menu.writes, 0);
  EXPECT_FALSE(menu.pc.files.IsOpen(1));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AwardFileTest,
    testing::Values(FileCase{"NoFile", std::nullopt}, FileCase{"Empty", ""},
                    FileCase{"NameOnly", "Ann"}, FileCase{"Record", kAnn},
                    FileCase{"Longer", kAnn + "XYZZY"}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.label; });

}  // namespace
}  // namespace qm
