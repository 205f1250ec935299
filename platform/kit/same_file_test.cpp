// Outputs against inputs and each other: the same file under any of its names is refused,
// files that only look alike are not.
#include "platform/kit/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Each row goes through SameFileAsAnother and its whole message is compared, so the order of the
// two names counts as well as the match. The files are made first because only a name that stat
// finds is known by device and inode.
TEST(SameFileTest, AnOutputMeetsEveryInputAndTheOutputsBeforeIt) {
  TempDir dir;
  const std::string replay = dir.File("x.rpl");
  ASSERT_TRUE(WriteWholeFile(replay, "replay"));
  // The same bytes as x.rpl under another inode, so a comparison by content would fail the
  // look-alike row.
  ASSERT_TRUE(WriteWholeFile(dir.File("other.rpl"), "replay"));
  ASSERT_EQ(::link(replay.c_str(), dir.File("hard.rpl").c_str()), 0);
  // stat follows the link, so soft.rpl reports the inode of x.rpl and not its own.
  ASSERT_EQ(::symlink(replay.c_str(), dir.File("soft.rpl").c_str()), 0);
  // stat walks through sub to resolve sub/../x.rpl; without the directory it would fail, and the
  // name would count as a new file, apart from x.rpl.
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
  struct Case {
    const char* what;
    // List order matters between outputs: with --gif then --shot on one new file, --gif skips the
    // later output and --shot is the one reported.
    std::vector<NamedFile> files;
    std::string refusal;  // empty: taken
  } cases[] = {
      {"the same name", {{"--replay", replay, false}, {"--gif", replay, true}},
       "--gif " + replay + " is the same file as --replay " + replay},
      {"a hard link", {{"--replay", replay, false}, {"--wav", dir.File("hard.rpl"), true}},
       "--wav " + dir.File("hard.rpl") + " is the same file as --replay " + replay},
      {"a symbolic link", {{"--replay", dir.File("soft.rpl"), false}, {"--trace", replay, true}},
       "--trace " + replay + " is the same file as --replay " + dir.File("soft.rpl")},
      {"dots on the way",
       {{"--replay", replay, false}, {"--shot", dir.File("sub/../x.rpl"), true}},
       "--shot " + dir.File("sub/../x.rpl") + " is the same file as --replay " + replay},
      {"an input after the output", {{"--gif", replay, true}, {"--replay", replay, false}},
       "--gif " + replay + " is the same file as --replay " + replay},
      {"two outputs not there yet",
       {{"--gif", dir.File("new.gif"), true}, {"--shot", dir.File("sub/../new.gif"), true}},
       "--shot " + dir.File("sub/../new.gif") + " is the same file as --gif " +
           dir.File("new.gif")},
      {"a key script read twice is no output",
       {{"--keys", replay, false}, {"--replay", replay, false}}, ""},
      {"files that look alike", {{"--replay", replay, false}, {"--gif", dir.File("other.rpl"), true}},
       ""},
      {"a new file named from here and in full",
       {{"the record", "BrickDat.brk", true},
        {"--record", std::filesystem::current_path().string() + "/BrickDat.brk", true}},
       "--record " + std::filesystem::current_path().string() +
           "/BrickDat.brk is the same file as the record BrickDat.brk"},
      {"new files apart",
       {{"--gif", dir.File("a.gif"), true}, {"--wav", dir.File("sub/a.gif"), true}}, ""},
  };
  for (const Case& c : cases) {
    // No match becomes an empty string, which a real message never is, so one comparison serves
    // both kinds of row.
    EXPECT_EQ(SameFileAsAnother(c.files).value_or(""), c.refusal) << c.what;
  }
}

}  // namespace
}  // namespace qm
