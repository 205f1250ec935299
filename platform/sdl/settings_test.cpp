// The settings file as a player or a crash leaves it: every value goes both ways, what
// cannot be read is named once and keeps its default, and a write replaces the whole
// file or nothing.
#include "platform/sdl/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Each field here differs from its default, so a field that SettingsText or ParseSettings dropped
// would show in a comparison. The negative x tries the sign, and the space in the folder tries a
// value that must not be cut at a blank. A field added to Settings needs an unusual value here
// too.
Settings Changed() {
  Settings s;
  s.window_width = 1280;
  s.window_height = 960;
  s.window_x = -20;
  s.window_y = 40;
  s.full_screen = true;
  s.scaling = ScalingMode::kInteger;
  s.volume = 70;
  s.muted = true;
  s.pause_on_focus_loss = false;
  s.screenshot_folder = "/home/p/Pictures/quillen marsh";
  return s;
}

TEST(SettingsTest, EveryValueGoesThroughTheFileAndBack) {
  // The defaults try the lines that are left out: a width of 0 and an unset x are not written, and
  // the parser must arrive at the same values from their absence.
  for (const Settings& s : {Settings{}, Changed()}) {
    std::vector<std::string> problems;
    EXPECT_EQ(ParseSettings(SettingsText(s), &problems), s) << SettingsText(s);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST(SettingsTest, WhatCannotBeReadIsNamedAndKeepsItsDefault) {
  const std::string text =
      "[window]\n"
      "width = 1280\n"
      "height = wide\n"
      "this line is damaged\n"
      "colour = blue\n"
      "fullscreen = perhaps\n"
      "x = 10\n"
      "y = 1e9\n"
      "[sound]\n"
      "volume = 140\n"
      "mute = yes\n"
      "[extras]\n"
      "cheats = on\n";
  std::vector<std::string> problems;
  // x and y are read separately, so x = 10 holds although y fails. In the same way the width stays
  // 1280 while the height falls back to 0.
  const Settings s = ParseSettings(text, &problems);
  EXPECT_EQ(s.window_width, 1280);
  EXPECT_EQ(s.window_height, 0);
  EXPECT_EQ(s.window_x, 10);
  EXPECT_EQ(s.window_y, std::nullopt);
  EXPECT_FALSE(s.full_screen);
  EXPECT_EQ(s.volume, 100);
  EXPECT_TRUE(s.muted);
  const std::vector<std::string> expected = {
      "[window] height wants a height in pixels, not \"wide\"",
      "unknown setting colour in [window]",
      "[window] fullscreen wants true or false, not \"perhaps\"",
      "[window] y wants a place in pixels, not \"1e9\"",
      "[sound] volume wants 0 to 100, not \"140\"",
      "unknown setting cheats in [extras]",
      "line 4 cannot be read",
  };
  EXPECT_EQ(problems, expected);
}

TEST(SettingsTest, AnythingButTextGivesTheDefaults) {
  // The length of 10 is given because the bytes hold NULs, at which a plain literal would end.
  // This text is turned away before libinih sees it. The second one reaches libinih and fails on
  // the section header that is never closed.
  for (const std::string& text : {std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                                 std::string("[window\nwidth = 3\n")}) {
    std::vector<std::string> problems;
    const Settings s = ParseSettings(text, &problems);
    EXPECT_EQ(s.volume, 100);
    EXPECT_FALSE(problems.empty());
  }
}

TEST(SettingsTest, AMissingFileIsTheDefaultsWithoutAWord) {
  TempDir dir;
  std::vector<std::string> problems;
  // A missing path counts as an empty text that may be written, which parses to the defaults with
  // nothing to report.
  EXPECT_EQ(ReadSettings(dir.File("none.ini"), &problems), Settings{});
  EXPECT_TRUE(problems.empty());
  // A folder where the file should be is said, not fatal.
  EXPECT_EQ(ReadSettings(dir.Path(), &problems), Settings{});
  EXPECT_EQ(problems, std::vector<std::string>{"it is not a file"});
}

TEST(SettingsTest, AWriteMakesTheFolderAndReplacesTheWholeFile) {
  TempDir dir;
  const std::string path = dir.File("config/quillenmarsh/quillenmarsh.ini");
  std::string error;
  ASSERT_TRUE(WriteSettings(path, Settings{}, &error)) << error;
  // Longer text first, then shorter: nothing of the first may be left.
  Settings quiet;
  quiet.volume = 5;
  ASSERT_TRUE(WriteSettings(path, Changed(), &error)) << error;
  ASSERT_TRUE(WriteSettings(path, quiet, &error)) << error;
  // Going from Changed() to quiet drops the width, height, x and y lines and empties the folder.
  // The updated text must then equal one written afresh, byte for byte.
  EXPECT_EQ(ReadWholeFile(path), SettingsText(quiet));
  // Nothing is left beside it.
  int files = 0;
  // A write goes through a temporary file in the same folder, so a count above one would mean that
  // it was left behind.
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.File("config/quillenmarsh"))) {
    ++files;
  }
  EXPECT_EQ(files, 1);
  struct stat info{};
  ASSERT_EQ(::stat(dir.File("config/quillenmarsh").c_str(), &info), 0);
  // The folder that the first write had to make is open to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SettingsTest, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("q.ini");
  std::string error;
  ASSERT_TRUE(WriteSettings(path, Changed(), &error)) << error;
  // A folder in the file's way: the new text cannot be renamed over it.
  const std::string blocked = dir.File("blocked.ini");
  std::filesystem::create_directory(blocked);
  ASSERT_TRUE(WriteWholeFile(blocked + "/keep", "x"));
  // The refusal comes while the path is looked up: a folder reads as "not a file", which clears
  // the target, so WriteSettings returns before it writes anything.
  EXPECT_FALSE(WriteSettings(blocked, Settings{}, &error));
  EXPECT_NE(error.find("cannot write " + blocked), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(path), SettingsText(Changed()));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 2);  // q.ini and the folder, no temporary left over
}

TEST(SettingsTest, TwoGamesWritingAtOnceLeaveOneWholeFileOrTheOther) {
  TempDir dir;
  const std::string path = dir.File("q.ini");
  // Neither is the defaults, which an empty or half-written file would give.
  Settings loud;
  loud.volume = 90;
  loud.window_width = 1280;
  loud.window_height = 960;
  const Settings quiet = Changed();
  std::string error;
  // The file must exist before the threads start. A read of a missing file gives the defaults,
  // which the reader would count as torn.
  ASSERT_TRUE(WriteSettings(path, loud, &error)) << error;
  std::atomic<bool> done{false};
  std::atomic<int> failed_writes{0};
  // Both threads run this lambda, so each call has its own error string and the failures are added
  // up in an atomic.
  auto writer = [&](const Settings& s) {
    std::string why;
    for (int i = 0; i < 200; ++i) failed_writes += !WriteSettings(path, s, &why);
  };
  // Plain integers are enough: only the reader thread changes them, and they are looked at after
  // it has been joined.
  int reads = 0, torn = 0;
  std::thread first(writer, loud);
  std::thread second(writer, quiet);
  std::thread reader([&] {
    while (!done) {
      std::vector<std::string> problems;
      const Settings read = ReadSettings(path, &problems);
      ++reads;
      // Settings are compared, not texts. When x and y are put back they go to the end of
      // [window], so the same settings may stand in a different order of lines.
      torn += !problems.empty() || !(read == loud || read == quiet);
    }
  });
  first.join();
  second.join();
  // Set only after both writers have ended, so that the reader keeps going for as long as they
  // write.
  done = true;
  reader.join();
  EXPECT_EQ(failed_writes, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // Without a single read, a count of no torn files would prove nothing.
  EXPECT_GT(reads, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(SettingsTest, TheReadmesExampleReadsWithoutAWord) {
  const std::string readme = ReadWholeFile(std::string(QM_SOURCE_DIR) + "/README.md");
  const size_t start = readme.find("```ini\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its newline is 7 characters long. The search starts behind it, or it
  // would find the opening fence again.
  const size_t end = readme.find("```", start + 7);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> problems;
  const Settings s = ParseSettings(readme.substr(start + 7, end - start - 7), &problems);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(s.scaling, ScalingMode::kSharp);
  EXPECT_EQ(s.volume, 70);
  EXPECT_EQ(s.screenshot_folder, "");
  EXPECT_EQ(s.window_width, 960);
}

TEST(SettingsTest, ACommentAfterAValueIsNoPartOfIt) {
  struct Case {
    const char* line;
    std::function<bool(const Settings&)> holds;
    size_t problems;
  };
  // A # counts as a comment only at the start of the value or after a blank. "70#loud" therefore
  // reaches the number reader whole and fails, which leaves volume at 100 with one problem, while
  // "/shots/#1" is kept entire.
  const Case cases[] = {
      {"[sound]\nvolume = 70   # 0 to 100", [](const Settings& s) { return s.volume == 70; }, 0},
      {"[sound]\nvolume = 70 ; 0 to 100", [](const Settings& s) { return s.volume == 70; }, 0},
      {"[sound]\nvolume = 70\t# tab before", [](const Settings& s) { return s.volume == 70; }, 0},
      // Without a space before it, # belongs to the value.
      {"[sound]\nvolume = 70#loud", [](const Settings& s) { return s.volume == 100; }, 1},
      {"[screenshots]\nfolder = /shots/#1", [](const Settings& s) {
         return s.screenshot_folder == "/shots/#1"; }, 0},
      {"[screenshots]\nfolder =         # empty: the working directory",
       [](const Settings& s) { return s.screenshot_folder.empty(); }, 0},
      {"[screenshots]\nfolder = my shots  # kept here",
       [](const Settings& s) { return s.screenshot_folder == "my shots"; }, 0},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that its size is the count for that line alone.
    std::vector<std::string> problems;
    EXPECT_TRUE(c.holds(ParseSettings(c.line, &problems))) << c.line;
    EXPECT_EQ(problems.size(), c.problems) << c.line;
  }
}

TEST(SettingsTest, AnUpdateChangesOnlyWhatChangedAndKeepsThePlayersLines) {
  const std::string players =
      "; my own settings\n"
      "[sound]\n"
      "mute = no\n"
      "volume = 70      # not too loud\n"
      "\n"
      "[window]\n"
      "scaling = nearest\n"
      "fullscreen = yes\n"
      "width = 1280\n"
      "height = 960\n"
      "# the end\n";
  std::vector<std::string> problems;
  const Settings before = ParseSettings(players, &problems);
  ASSERT_TRUE(problems.empty());
  Settings after = before;
  after.volume = 50;
  after.full_screen = true;  // as it was, though the file says "yes"
  after.window_x = 10;
  after.window_y = 20;
  after.screenshot_folder = "/shots";
  // The new volume keeps the six spaces before its comment. x and y go after height and before "#
  // the end", since a comment does not move the end of a section. [screenshots] was not there, so
  // it is added last after a blank line. pause_on_focus_loss is also absent from the file, but it
  // did not change and is not added.
  EXPECT_EQ(UpdateSettingsText(players, before, after),
            "; my own settings\n"
            "[sound]\n"
            "mute = no\n"
            "volume = 50      # not too loud\n"
            "\n"
            "[window]\n"
            "scaling = nearest\n"
            "fullscreen = yes\n"
            "width = 1280\n"
            "height = 960\n"
            "x = 10\n"
            "y = 20\n"
            "# the end\n"
            "\n"
            "[screenshots]\n"
            "folder = /shots\n");
  // With nothing changed the text must come back byte for byte, final newline included.
  // WriteSettings relies on this to skip the write.
  EXPECT_EQ(UpdateSettingsText(players, before, before), players);
  EXPECT_EQ(ParseSettings(UpdateSettingsText(players, before, after), &problems), after);
  EXPECT_TRUE(problems.empty());
}

// What a player leaves that the game must not write over: each is as it was after a write.
TEST(SettingsTest, AFileTheGameMayNotWriteIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* reason;
  };
  const std::string kept = "[sound]\nvolume = 30\n";
  const Case cases[] = {
      {"unreadable", [&](const std::string& p) {
         // An ordinary user cannot open a file of mode 0. Root can, and is then stopped by the
         // missing owner write bit that MayWrite asks for.
         WriteWholeFile(p, kept);
         ::chmod(p.c_str(), 0);
       }, ""},
      {"read-only", [&](const std::string& p) {
         // access() alone would let root write here; the check of the owner write bit is what
         // refuses it.
         WriteWholeFile(p, kept);
         ::chmod(p.c_str(), 0444);
       }, "it is read-only"},
      {"too large", [](const std::string& p) {
         // 10 << 20 is 10,485,760 spaces against a limit of 65,536 bytes. The content would parse,
         // so the size alone is the reason.
         WriteWholeFile(p, "[sound]\n" + std::string(10 << 20, ' ') + "\n");
       }, "it could not be read whole (it is too large to be the game's)"},
      {"binary", [](const std::string& p) {
         // The length of 23 carries the string past the NUL: 18 characters before it, the NUL, and
         // 4 after. Without it the text would end at "volume = 3" and be a valid file.
         WriteWholeFile(p, std::string("[sound]\nvolume = 3\0\x89PNG", 23));
       }, "it could not be read whole (the file is not text)"},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
       "it could not be read whole (it is not a file)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("q.ini");
    c.make(path);
    struct stat was{};
    ASSERT_EQ(::lstat(path.c_str(), &was), 0) << c.what;
    const std::string bytes = S_ISREG(was.st_mode) ? ReadWholeFile(path) : "";
    std::string error;
    Settings loud;
    loud.volume = 90;
    EXPECT_FALSE(WriteSettings(path, loud, &error)) << c.what;
    EXPECT_NE(error.find("cannot write " + path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    struct stat is{};
    ASSERT_EQ(::lstat(path.c_str(), &is), 0) << c.what;
    // A replacing write renames a new file into place, which would show as another inode even if
    // the bytes were the same.
    EXPECT_EQ(is.st_ino, was.st_ino) << c.what;
    EXPECT_EQ(is.st_mode, was.st_mode) << c.what;
    if (S_ISREG(is.st_mode)) {
      ::chmod(path.c_str(), 0600);
      EXPECT_EQ(ReadWholeFile(path), bytes) << c.what;
    }
  }
}

TEST(SettingsTest, APlayersOwnLinkIsWrittenThroughAndTheModeIsKept) {
  TempDir dir;
  const std::string target = dir.File("dotfiles/quillenmarsh.ini");
  std::filesystem::create_directory(dir.File("dotfiles"));
  ASSERT_TRUE(WriteWholeFile(target, "[sound]\nvolume = 30  # mine\n"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string path = dir.File("q.ini");
  // The link's text is relative, so it is resolved from the folder the link stands in, not from
  // the working directory.
  ASSERT_EQ(::symlink("dotfiles/quillenmarsh.ini", path.c_str()), 0);
  Settings quiet;
  quiet.volume = 20;
  std::string error;
  ASSERT_TRUE(WriteSettings(path, quiet, &error)) << error;
  // Renaming over the path as given would have put a plain file where the link was.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  // Only volume differs from what the file said, so no other setting is added, and the comment
  // stays with its two spaces.
  EXPECT_EQ(ReadWholeFile(target), "[sound]\nvolume = 20  # mine\n");
  struct stat info{};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask takes in the set-id and sticky bits as well as the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::vector<std::string> problems;
  EXPECT_EQ(ReadSettings(path, &problems).volume, 20);
}

TEST(SettingsTest, AnotherUsersLinkIsNeitherReadNorWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  TempDir dir;
  const std::string target = dir.File("theirs.ini");
  ASSERT_TRUE(WriteWholeFile(target, "[sound]\nvolume = 30\n"));
  const std::string path = dir.File("q.ini");
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  // lchown changes the link itself, where chown would follow it. The target still belongs to root
  // and is readable, so only the link's owner can be the cause of the refusal.
  ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
  std::vector<std::string> problems;
  EXPECT_EQ(ReadSettings(path, &problems), Settings{});
  EXPECT_EQ(problems, std::vector<std::string>{"it is a link of another user's, not followed"});
  std::string error;
  EXPECT_FALSE(WriteSettings(path, Settings{}, &error));
  // A write through the link would have changed volume from 30 to the default 100.
  EXPECT_EQ(ReadWholeFile(target), "[sound]\nvolume = 30\n");
}

}  // namespace
}  // namespace qm
