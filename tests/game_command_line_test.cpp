// The window game's command line as a shell runs it: help and version on stdout with
// status 0, a refusal in one line on stderr with status 2, and the player's data folder
// made for the player alone, all before any window is asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/kit/replay_file.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

#ifdef QM_GAME
// The game with no display to find, in `dir`, with `home` as the player's home.
CommandResult RunGame(const TempDir& dir, const std::string& home,
                      const std::vector<std::string>& args) {
  std::vector<std::string> words{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                 "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME",
                                 "-C", dir.Path(), "HOME=" + home, "SDL_VIDEODRIVER=x11",
                                 QM_GAME};
  words.insert(words.end(), args.begin(), args.end());
  return RunCommand("/usr/bin/env", words);
}
#endif

TEST(GameCommandLineTest, HelpAndVersionGoToStdoutWithStatusZero) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  const CommandResult help = RunGame(dir, "/home/nobody-here", {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: quillenmarsh [options]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("/home/nobody-here/.local/share/quillenmarsh\n"), std::string::npos)
      << help.out;

  const CommandResult version = RunGame(dir, dir.Path(), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out.rfind("quillenmarsh ", 0), 0u) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
#endif
}

TEST(GameCommandLineTest, BadArgumentsAreOneLineAndStatusTwo) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"--bogus"}, "quillenmarsh: unknown option \"--bogus\" (see --help)\n"},
      {{"--dir"}, "quillenmarsh: --dir wants DIR (see --help)\n"},
      {{"--dir", dir.File("missing")},
       "quillenmarsh: no directory \"" + dir.File("missing") + "\"\n"},
  };
  for (const Case& c : cases) {
    const CommandResult run = RunGame(dir, dir.Path(), c.args);
    EXPECT_EQ(run.exit_code, 2) << c.line;
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
#endif
}

// Mended: "--record /nonexistent/x.rpl" was taken, the game played to its end and only
// then said "cannot write". A replay that cannot be kept, or that would go over the
// game's own files, is refused before any window, with no display needed to say so.
TEST(GameCommandLineTest, ARecordThatCannotBeKeptIsRefusedBeforeTheGame) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
  struct Case {
    std::string record;
    int status;
    std::string line;
  } cases[] = {
      {"/nonexistent/x.rpl", 3, "cannot write /nonexistent/x.rpl: No such file or directory"},
      {"folder", 3, "cannot write " + dir.File("folder") + ": Is a directory"},
      {"BrickDat.brk", 2, "--record " + dir.File("BrickDat.brk") +
                              " is the same file as the record BrickDat.brk"},
      {"./BrickDat.rpl", 2, "--record " + dir.File("./BrickDat.rpl") +
                                " is the same file as the best game's replay BrickDat.rpl"},
  };
  for (const Case& c : cases) {
    const CommandResult run = RunGame(dir, dir.Path(), {"--record", c.record});
    EXPECT_EQ(run.exit_code, c.status) << c.record;
    EXPECT_EQ(run.err, "quillenmarsh: " + c.line + "\n");
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"folder"});
#endif
}

// Mended: a replay with a step count its time cannot hold played for ever in the window.
// It is refused with its line before any window, as the runner and the page refuse it.
TEST(GameCommandLineTest, AForgedStepCountIsRefusedBeforeTheWindow) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  ASSERT_EQ(RunRunner({"--dir", dir.Path(), "--keys", "0.1:Space 2:4 3:x", "--record",
                       dir.File("game.rpl")})
                .exit_code,
            0);
  std::string text = ReadWholeFile(dir.File("game.rpl"));
  const size_t end = text.find("\nend ");
  ASSERT_NE(end, std::string::npos);
  text.resize(end + 1);
  text += "end 1000000000000000 1000000000000000 5 stopped score 0\n";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(text)));
  ASSERT_TRUE(WriteWholeFile(dir.File("forged.rpl"), text + "check " + hex + "\n"));
  const CommandResult run = RunGame(dir, dir.Path(), {"--replay", "forged.rpl"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_THAT(run.err, ::testing::MatchesRegex(
                           "quillenmarsh: [^\n]*forged.rpl: line [0-9]+: the end's "
                           "1000000000000000 steps are more than its 5 seconds can hold\n"));
#endif
}

TEST(GameCommandLineTest, UserDirMakesThePlayersDataFolderBeforeTheWindow) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  TempDir home;
  const CommandResult run = RunGame(dir, home.Path(), {"--user-dir"});
  // No display here: the game stops where the window would open.
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string folder = home.File(".local/share/quillenmarsh");
  struct stat info{};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
#endif
}

}  // namespace
}  // namespace qm
