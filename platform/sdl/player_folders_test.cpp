// The player's folders from the environment, and making them private to the player.
#include "platform/sdl/player_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// Checks where the player's folders are placed for a given set of variables, and how they are made
// on disk. The lookups read a map instead of the real environment; the returned function owns a
// copy of that map, so the pointers it hands out last as long as it does. Folders are made only
// under a temporary directory, so the player's own are not touched.
Environment From(const std::map<std::string, std::string>& variables) {
  return [variables](const char* name) -> const char* {
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
  };
}

TEST(PlayerFoldersTest, FollowTheXdgVariablesOrHome) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* data;
    const char* settings;
  };
  // "rel" and "" both fail the test for a leading slash, so the third case gives the same paths as
  // the first.
  const Case cases[] = {
      {{{"HOME", "/home/p"}},
       "/home/p/.local/share/quillenmarsh",
       "/home/p/.config/quillenmarsh/quillenmarsh.ini"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d/quillenmarsh",
       "/c/quillenmarsh/quillenmarsh.ini"},
      // Relative or empty values are not to be used.
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
       "/home/p/.local/share/quillenmarsh",
       "/home/p/.config/quillenmarsh/quillenmarsh.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolder(From(c.env)), c.data);
    EXPECT_EQ(SettingsFile(From(c.env)), c.settings);
  }
}

// The home found depends on the account running the test, so only the two ends of the path can be
// checked.
TEST(PlayerFoldersTest, WithoutHomeThePasswordFileSays) {
  const std::string data = DataFolder(From({}));
  EXPECT_EQ(data.front(), '/');
  EXPECT_TRUE(data.ends_with("/.local/share/quillenmarsh")) << data;
}

TEST(PlayerFoldersTest, MakesTheMissingFoldersForThePlayerAlone) {
  TempDir dir;
  const std::string share = dir.File("home/.local/share");
  const std::string game = share + "/quillenmarsh";
  std::string error;
  ASSERT_TRUE(MakeFolder(game, &error)) << error;
  for (const std::string& made : {dir.File("home"), share, game}) {
    struct stat info{};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  // A second start finds it there.
  EXPECT_TRUE(MakeFolder(game, &error)) << error;
}

TEST(PlayerFoldersTest, AFileInTheWayIsReported) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("share"), "x"));
  std::string error;
  // mkdir reports that the name exists, which MakeFolder passes over; its final stat then finds a
  // file, not a folder.
  EXPECT_FALSE(MakeFolder(dir.File("share"), &error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
  // Here mkdir itself fails, because a file cannot be a parent, so the other message is given.
  EXPECT_FALSE(MakeFolder(dir.File("share/quillenmarsh"), &error));
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
}  // namespace qm
