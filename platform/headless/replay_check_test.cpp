// Replays checked by the thousand: each one in memory against its own recording, told
// in one line in the order given on any number of threads, and no file touched but the
// replays themselves.
#include "platform/headless/replay_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/replay_file.h"
#include "tests/support/run_command.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A best score set with the name "Al", and "n" to the play-again question.
constexpr const char* kBestScore = "0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n";

// Cuts the text at its last "check " and writes a new checksum of what is left, so that an edited
// replay is still accepted as a whole file and fails only when it is played. The buffer holds 16
// hex digits and the closing zero.
std::string Rechecked(std::string body) {
  body.resize(body.rfind("check "));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(body)));
  return body + "check " + hex + "\n";
}

// Changes the first place where the text is found. A text that is not there fails the test instead
// of quietly leaving the replay as it was.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return Rechecked(text);
}

// A directory is listed in no fixed order, so the names are sorted before two listings are
// compared.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Makes the replay files once for each test. The two lists run in parallel, a path and the line
// expected for it, and the tests pick files by index: 0 to 2 reach their end, 3 and 4 leave their
// course, 5 to 7 cannot be played.
class ReplayCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is padded to 15 characters and the score to 10, 25 in all.
    const std::string record = std::string("Ann") + std::string(12, ' ') + " 30" +
                               std::string(7, ' ');
    TempDir with_record;
    ASSERT_TRUE(WriteWholeFile(with_record.File(kRecordFileName), record));
    const ScriptRun best = RunScript({.keys = kBestScore, .record = true});
    // This run is cut off at 9 seconds instead of ending by itself, so a recording that was
    // stopped is checked too.
    const ScriptRun stopped = RunScript({.keys = "0.2:Space 2:1 3:2 4:a", .until = 9, .record = true});
    const ScriptRun beaten = RunScript(
        {.directory = with_record.Path(), .keys = kBestScore, .record = true});
    ASSERT_TRUE(best.result.ended && !stopped.result.ended && beaten.result.ended);
    const std::string best_text = FormatReplay(best.replay);
    // Each row holds a file's name, its bytes and what its line says after the name. The score
    // expected is that of the run as played, not the one in the file: the replay edited to 581 is
    // still told with 580. The cut replay loses three bytes of its last line, whose number is the
    // count of line ends in the whole text.
    struct Made {
      std::string name, text, line;
    } made[] = {
        {"best.rpl", best_text, ReplayVerdict(true, best.result.score)},
        {"stopped.rpl", FormatReplay(stopped.replay), ReplayVerdict(true, stopped.result.score)},
        {"from a record.rpl", FormatReplay(beaten.replay), ReplayVerdict(true, beaten.result.score)},
        // Whole and rechecked, but not the run that was played: it is played to where it
        // leaves its course.
        {"other score.rpl", Replaced(best_text, " score 580\n", " score 581\n"),
         ReplayVerdict(false, best.result.score)},
        {"a key later.rpl", Replaced(best_text, "key 3 Space", "key 4 Space"),
         ReplayVerdict(false, best.result.score)},
        {"older.rpl", Replaced(best_text, "program 1.0", "program 0.9"),
         "not played: recorded by Quillenmarsh 0.9, but this is 1.0"},
        {"cut.rpl", best_text.substr(0, best_text.size() - 3),
         "not played: line " + std::to_string(std::count(best_text.begin(), best_text.end(), '\n')) +
             ": cut short in the middle of a line"},
    };
    for (const Made& m : made) {
      ASSERT_TRUE(WriteWholeFile(dir_.File(m.name), m.text));
      paths_.push_back(dir_.File(m.name));
      lines_.push_back(dir_.File(m.name) + ": " + m.line);
    }
    // This file is named but never written, so the reason expected is the system's own message.
    paths_.push_back(dir_.File("missing.rpl"));
    lines_.push_back(dir_.File("missing.rpl") + ": not played: No such file or directory");
    ground_ = CheckGroundHere(dir_.Path(), {DataDirectory()});
  }

  TempDir dir_;
  std::vector<std::string> paths_;
  std::vector<std::string> lines_;
  CheckGround ground_;
};

TEST_F(ReplayCheckTest, EachReplayIsToldInOneLineInTheOrderGivenOnAnyNumberOfThreads) {
  // The other expected lines come from the same function that the checks use, so one of them is
  // pinned to literal words here.
  ASSERT_THAT(lines_[0], HasSubstr(": reached the recorded end, final score 580"));
  const std::vector<std::string> before = Names(dir_.Path());
  // Many of each, so that threads finish out of order.
  std::vector<std::string> paths, lines;
  for (int i = 0; i < 4; ++i) {
    paths.insert(paths.end(), paths_.begin(), paths_.end());
    lines.insert(lines.end(), lines_.begin(), lines_.end());
  }
  // The eight files, four times over, make 32; 100 jobs ask for more threads than there are files.
  for (unsigned jobs : {1u, 3u, 8u, 100u}) {
    std::vector<std::string> told;
    CheckReplayFiles(paths, ground_, jobs,
                     [&](const ReplayCheck& check) { told.push_back(CheckLine(check)); });
    EXPECT_THAT(told, ElementsAreArray(lines)) << jobs << " jobs";
  }
  // No record was written beside the replays, though two of them set one.
  EXPECT_EQ(Names(dir_.Path()), before);
}

TEST_F(ReplayCheckTest, NoReplayIsPlayedWithAnotherTitlePicture) {
  TempDir elsewhere;
  ASSERT_TRUE(WriteWholeFile(elsewhere.File("Bricks.efx"), "GIF89a not ours"));
  // The data directory is given as well, yet the picture in the working directory is the one that
  // counts.
  const CheckGround other = CheckGroundHere(elsewhere.Path(), {DataDirectory()});
  const ReplayCheck check = CheckReplayFile(paths_[0], other);
  EXPECT_FALSE(check.played);
  EXPECT_THAT(check.error, HasSubstr("recorded with another title picture"));
  // A folder that does not exist and no data directories leave no picture to find.
  const ReplayCheck none = CheckReplayFile(paths_[0], CheckGroundHere(elsewhere.Path() + "/no", {}));
  EXPECT_EQ(none.error, "recorded with a title picture, but here there is none");
}

// The line end, the escape byte and the delete byte are written out as hex, while the printable
// "[2J" after the escape byte stays as it is.
TEST(ReplayCheckLineTest, ANameIsOneLineWhateverItHolds) {
  ReplayCheck check;
  check.name = "a\nb\x1b[2Jc\x7f.rpl";
  check.played = true;
  check.reached = true;
  check.score = 580;
  EXPECT_EQ(CheckLine(check), "a\\x0ab\\x1b[2Jc\\x7f.rpl: reached the recorded end, final score 580");
}

// A replay that could not be played outweighs one that left its course: the third case has both
// and gives 2, not 4.
TEST_F(ReplayCheckTest, TheRunnersStatusSaysWhetherEveryReplayReachedItsEnd) {
  struct Case {
    std::vector<size_t> replays;
    int status;
  } cases[] = {
      {{0, 1, 2}, 0},     // every one reached its end
      {{0, 3, 1}, 4},     // one left its course
      {{3, 5, 0}, 2},     // one could not be played here
      {{7}, 2},           // one is not there
  };
  for (const Case& c : cases) {
    // The replays come last, since each word after --check is taken as a file name.
    std::vector<std::string> args = {"--dir", dir_.Path(), "--jobs", "2", "--check"};
    std::string out;
    for (size_t i : c.replays) {
      args.push_back(paths_[i]);
      out += lines_[i] + "\n";
    }
    const CommandResult run = RunRunner(args);
    EXPECT_EQ(run.exit_code, c.status) << out;
    EXPECT_EQ(run.out, out);
    // Reasons for a refusal belong to the line of their replay on standard output, so nothing is
    // expected here even when the status is 2.
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace qm
