// The game binary where no window can open: one line that says so, status 1, and
// nothing left in the directory it was started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

TEST(NoDisplayTest, SaysSoInOneLineAndEndsWithStatusOne) {
#ifndef QM_GAME
  GTEST_SKIP() << "built without the window";
#else
  TempDir dir;
  // Only X11 is tried, with no display named, so that no test run can open a window on
  // whatever screen the machine has.
  const CommandResult run =
      RunCommand("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-C",
                                  dir.Path(), "SDL_VIDEODRIVER=x11", QM_GAME});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("quillenmarsh: no display to open the window on", 0), 0u)
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
#endif
}

}  // namespace
}  // namespace qm
