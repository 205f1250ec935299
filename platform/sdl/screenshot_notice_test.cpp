// Where F12's notice says the screenshots went: the folder under the home folder as ~,
// and a folder too long for a notice line by its end, which is where names differ.
#include "platform/sdl/screenshot_notice.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ScreenshotNoticeTest, TheFolderIsShownAsThePlayerKnowsIt) {
  struct Case {
    const char* folder;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ann/.local/share/quillenmarsh", "/home/ann", "~/.local/share/quillenmarsh"},
      {"/home/ann", "/home/ann", "~"},
      {"/home/ann/shots", "/home/ann/", "~/shots"},
      // Only a whole folder name is the home folder.
      {"/home/anna/shots", "/home/ann", "/home/anna/shots"},
      {"/tmp/shots", "/home/ann", "/tmp/shots"},
      {"/srv/shots", "", "/srv/shots"},
      {"/srv/shots", "/", "/srv/shots"},
      {"/home/ann/a/very/long/folder/of/screenshots/kept", "/home/ann",
       ".../long/folder/of/screenshots/kept"},
  };
  for (const Case& c : cases) {
    const std::string shown = ShownFolder(c.folder, c.home);
    EXPECT_EQ(shown, c.shown) << c.folder;
    EXPECT_LE(shown.size() + 3, static_cast<size_t>(Overlay::kMaxLetters)) << c.folder;
  }
}

}  // namespace
}  // namespace qm
