// The settings file as a player or a crash leaves it: every value goes both ways, what
// cannot be read is named once and keeps its default, and a write replaces the whole
// file or nothing.
#include "platform/sdl/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Tests the settings file from its text up to writers that race each other. Changed gives a
// Settings with every field away from its default, so a field lost on the way shows up in a
// comparison with ==. The first tests stay in memory with SettingsText and ParseSettings; the
// later ones go through ReadSettings and WriteSettings in a temporary folder and also count the
// files there, to catch a temporary left behind.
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
  // The defaults cover the lines that SettingsText leaves out, the size and the place; Changed
  // covers every line written, with a negative x and a folder name with a space in it.
  for (const Settings& s : {Settings{}, Changed()}) {
    std::vector<std::string> problems;
    EXPECT_EQ(ParseSettings(SettingsText(s), &problems), s) << SettingsText(s);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST(SettingsTest, WhatCannotBeReadIsNamedAndKeepsItsDefault) {
  // The damaged line is the fourth, which is the number expected below. Good values stand between
  // the bad ones to show that reading goes on after each.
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
  const Settings s = ParseSettings(text, &problems);
  EXPECT_EQ(s.window_width, 1280);
  EXPECT_EQ(s.window_height, 0);
  // x is kept although y beside it is refused: the two are read one by one, even though they are
  // written as a pair.
  EXPECT_EQ(s.window_x, 10);
  EXPECT_EQ(s.window_y, std::nullopt);
  EXPECT_FALSE(s.full_screen);
  // 140 is not cut down to the limit; it is refused, and 100 is the default.
  EXPECT_EQ(s.volume, 100);
  EXPECT_TRUE(s.muted);
  // In the order of the file, except for the damaged line: libinih reports it through its result,
  // after all the values have been handed over.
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
  // The length of 10 is given because the bytes hold zeros, at which a plain literal would end.
  // The second text is free of zeros and gets as far as libinih, which cannot read a section
  // without its closing bracket.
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
  // The path does not exist, so open fails with ENOENT, the one error that is kept quiet.
  EXPECT_EQ(ReadSettings(dir.File("none.ini"), &problems), Settings{});
  EXPECT_TRUE(problems.empty());
  // A folder where the file should be is said, not fatal.
  EXPECT_EQ(ReadSettings(dir.Path(), &problems), Settings{});
  // The list is the one used above, so this also shows that the missing file added nothing to it.
  EXPECT_EQ(problems, std::vector<std::string>{"it is not a file"});
}

TEST(SettingsTest, AWriteMakesTheFolderAndReplacesTheWholeFile) {
  TempDir dir;
  // Two folders deep, so that both have to be made on the way.
  const std::string path = dir.File("config/quillenmarsh/quillenmarsh.ini");
  std::string error;
  ASSERT_TRUE(WriteSettings(path, Settings{}, &error)) << error;
  // Longer text first, then shorter: nothing of the first may be left.
  Settings quiet;
  quiet.volume = 5;
  ASSERT_TRUE(WriteSettings(path, Changed(), &error)) << error;
  ASSERT_TRUE(WriteSettings(path, quiet, &error)) << error;
  // Compares the bytes rather than the parsed settings: a tail of the longer text could still
  // parse and go unseen.
  EXPECT_EQ(ReadWholeFile(path), SettingsText(quiet));
  // Nothing is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir.File("config/quillenmarsh"))) {
    ++files;
  }
  EXPECT_EQ(files, 1);
  struct stat info{};
  ASSERT_EQ(::stat(dir.File("config/quillenmarsh").c_str(), &info), 0);
  // The folder is for its owner alone.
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
  // Something inside the folder, so that it is not even an empty one that the rename meets.
  ASSERT_TRUE(WriteWholeFile(blocked + "/keep", "x"));
  EXPECT_FALSE(WriteSettings(blocked, Settings{}, &error));
  EXPECT_NE(error.find("cannot write " + blocked), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(path), SettingsText(Changed()));
  // Looks at the top level alone, so the file inside the blocked folder is not counted.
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
  // The file must exist before the reader starts, since a missing one reads as the defaults and
  // would count as torn.
  ASSERT_TRUE(WriteSettings(path, loud, &error)) << error;
  std::atomic<bool> done{false};
  std::atomic<int> failed_writes{0};
  auto writer = [&](const Settings& s) {
    std::string why;
    // Failures are counted here and checked after the join, on the test's own thread.
    for (int i = 0; i < 200; ++i) failed_writes += !WriteSettings(path, s, &why);
  };
  int reads = 0, torn = 0;
  std::thread first(writer, loud);
  std::thread second(writer, quiet);
  std::thread reader([&] {
    while (!done) {
      std::vector<std::string> problems;
      const Settings read = ReadSettings(path, &problems);
      ++reads;
      // A read is torn when it brings any problem or equals neither of the two settings, such as
      // the width of one with the volume of the other.
      torn += !problems.empty() || !(read == loud || read == quiet);
    }
  });
  first.join();
  second.join();
  // Set after both writers have ended, so the reader keeps reading for as long as they write.
  done = true;
  reader.join();
  EXPECT_EQ(failed_writes, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // Without a single read, no torn reads would prove nothing.
  EXPECT_GT(reads, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  // Every temporary of the 400 writes has been renamed over the one file.
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace qm
