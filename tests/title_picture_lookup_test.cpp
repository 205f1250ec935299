// The title picture is looked for once, by one rule: the replay's picture hash is taken
// from the very file the game opens, or is none when the game opens none; and the runner
// as installed looks in the working directory, then the installed data directory, then
// beside itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "picture/title_picture.h"
#include "platform/headless/headless_host.h"
#include "platform/kit/data_directories.h"
#include "platform/kit/disk_files.h"
#include "platform/kit/replay_file.h"
#include "platform/platform.h"
#include "tests/support/as_plain_user.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The disk, telling which names the game opened for reading.
class WatchedDisk : public DiskFiles {
 public:
  using DiskFiles::DiskFiles;
  FileStatus Open(std::string_view name, OpenMode mode, Opened& opened) override {
    const FileStatus status = DiskFiles::Open(name, mode, opened);
    if (status == FileStatus::kDone && mode == OpenMode::kRead) read.emplace_back(name);
    return status;
  }
  std::vector<std::string> read;
};

// The working folder "here", a data folder given by its full path and one given
// relative to "here" (from "here/.."), each with or without a picture.
struct Folders {
  explicit Folders(const TempDir& dir)
      : here(dir.File("here")), installed(dir.File("installed")), relative("../beside") {
    fs::create_directory(here);
    fs::create_directory(installed);
    fs::create_directory(dir.File("beside"));
    for (const std::string& path : {dir.Path(), here, installed, dir.File("beside")}) {
      ::chmod(path.c_str(), 0755);
    }
  }
  std::string here, installed, relative;
};

struct LookupCase {
  const char* label;
  std::function<void(const Folders&)> lay_out;
  // The file the game opens, relative to "here"; none: it opens none.
  std::optional<std::string> opened;
};

void Picture(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  ::chmod(path.c_str(), 0644);
}

const LookupCase kLookups[] = {
    {"BesideThePlayer",
     [](const Folders& f) { Picture(f.here + "/Bricks.efx", "GIF89a beside"); },
     "Bricks.efx"},
    {"OnlyInADataFolder",
     [](const Folders& f) { Picture(f.installed + "/Bricks.efx", "GIF89a installed"); },
     "installed"},
    {"OnlyInARelativeDataFolder",
     [](const Folders& f) { Picture(f.here + "/../beside/Bricks.efx", "GIF89a relative"); },
     "relative"},
    {"BesideThePlayerWinsOverTheDataFolders",
     [](const Folders& f) {
       Picture(f.here + "/Bricks.efx", "GIF89a beside");
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
     },
     "Bricks.efx"},
    // There but unreadable: refused, not passed over for the data folder's.
    {"UnreadableBesideThePlayer",
     [](const Folders& f) {
       Picture(f.here + "/Bricks.efx", "GIF89a beside");
       ::chmod((f.here + "/Bricks.efx").c_str(), 0);
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
     },
     std::nullopt},
    {"ADirectoryBesideThePlayer",
     [](const Folders& f) {
       fs::create_directory(f.here + "/Bricks.efx");
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
     },
     std::nullopt},
    {"AnUnreadableDataFolderBeforeAGoodOne",
     [](const Folders& f) {
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
       ::chmod(f.installed.c_str(), 0);
       Picture(f.here + "/../beside/Bricks.efx", "GIF89a relative");
     },
     std::nullopt},
    // A link that goes round in a circle leads nowhere, as a missing file does.
    {"ALinkInACircleBesideThePlayer",
     [](const Folders& f) {
       fs::create_symlink("Bricks.efx", f.here + "/Bricks.efx");
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
     },
     "installed"},
    {"ADanglingLinkBesideThePlayer",
     [](const Folders& f) {
       fs::create_symlink("gone.gif", f.here + "/Bricks.efx");
       Picture(f.installed + "/Bricks.efx", "GIF89a installed");
     },
     "installed"},
    {"NowhereAtAll", [](const Folders&) {}, std::nullopt},
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.label; }

class TitlePictureLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(TitlePictureLookupTest, TheReplaysPictureIsTheOneTheGameOpens) {
  const LookupCase& c = GetParam();
  TempDir dir;
  const Folders folders(dir);
  c.lay_out(folders);
  // Root reads any file whatever its mode; the game is played as a plain user.
  const std::string probe = dir.File("probe");
  Picture(probe, "");
  ::chmod(probe.c_str(), 0);
  AsPlainUser plain;
  if (::faccessat(AT_FDCWD, probe.c_str(), R_OK, AT_EACCESS) == 0) {
    GTEST_SKIP() << "this user may read any file";
  }
  WatchedDisk disk(folders.here);
  HeadlessOptions options;
  options.directory = folders.here;
  options.data_directories = {folders.installed, folders.relative};
  options.files = &disk;
  options.until = 60;
  HeadlessHost host(options);
  const ReplayStart start = StartHere(host);
  {
    Platform pc(host);
    try {
      LoadTitlePicture(pc, "Bricks.efx");
    } catch (...) {
      // A picture refused or one of these few bytes ends the load; the open is what counts.
    }
  }

  std::optional<std::string> opened;
  if (!disk.read.empty()) opened = disk.read.front();
  const std::map<std::string, std::string> shown = {
      {"Bricks.efx", "Bricks.efx"},
      {folders.installed + "/Bricks.efx", "installed"},
      {folders.relative + "/Bricks.efx", "relative"}};
  EXPECT_EQ(opened ? std::optional<std::string>(shown.at(*opened)) : std::nullopt, c.opened);
  if (opened) {
    ASSERT_TRUE(start.picture.has_value());
    const std::string path = opened->front() == '/' ? *opened : folders.here + "/" + *opened;
    EXPECT_EQ(*start.picture, Fnv1a64(ReadWholeFile(path)));
  } else {
    EXPECT_FALSE(start.picture.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TitlePictureLookupTest, testing::ValuesIn(kLookups),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.label; });

// The runner installed under a prefix of its own: bin/ with the runner in it, the data
// directory share/quillenmarsh/ beside it, and the player's folder "here". Each place may
// hold a picture of its own bytes (the real one with a mark after its end, which the
// decoder never reaches), so that the replay's hash tells which one was taken.
struct Install {
  explicit Install(const TempDir& dir)
      : here(dir.File("here")), data(dir.File("share/quillenmarsh")), bin(dir.File("bin")) {
    fs::create_directories(data);
    fs::create_directories(here);
    fs::create_directories(bin);
    fs::copy_file(RunnerPath(), bin + "/quillenmarsh-headless");
  }
  std::string Runner() const { return bin + "/quillenmarsh-headless"; }
  std::string here, data, bin;
};

std::string MarkedPicture(const std::string& mark) {
  return ReadWholeFile(std::string(QM_SOURCE_DIR) + "/assets/Bricks.efx") + mark;
}

struct InstalledCase {
  const char* label;
  std::vector<const char*> pictures;  // of "here", "data", "bin"
  bool directory_here;                // a directory stands in the player's own's place
  const char* taken;                  // whose picture the replay names; "" for none
};

const InstalledCase kInstalled[] = {
    {"BesideThePlayerFirst", {"here", "data", "bin"}, false, "here"},
    {"TheDataDirectoryBeforeTheRunnersOwn", {"data", "bin"}, false, "data"},
    {"OnlyInTheDataDirectory", {"data"}, false, "data"},
    {"OnlyBesideTheRunner", {"bin"}, false, "bin"},
    // Refused for its own reason, not passed over (an unreadable one is the table above's:
    // the runner as root would read it).
    {"ADirectoryBesideThePlayer", {"data", "bin"}, true, ""},
    {"Nowhere", {}, false, ""},
};

void PrintTo(const InstalledCase& c, std::ostream* out) { *out << c.label; }

class InstalledRunnerLookupTest : public testing::TestWithParam<InstalledCase> {
 protected:
  void SetUp() override {
    // A game installed where this build was meant to go would stand between them.
    for (const std::string& directory : InstalledDataDirectories()) {
      if (fs::exists(directory + "/Bricks.efx")) GTEST_SKIP() << "a game is installed";
    }
  }
};

TEST_P(InstalledRunnerLookupTest, TheReplayNamesThePictureOfTheFirstPlaceThatHasOne) {
  const InstalledCase& c = GetParam();
  TempDir dir;
  const Install install(dir);
  const std::map<std::string, std::string> folder = {
      {"here", install.here}, {"data", install.data}, {"bin", install.bin}};
  for (const char* place : c.pictures) {
    Picture(folder.at(place) + "/Bricks.efx", MarkedPicture(place));
  }
  if (c.directory_here) fs::create_directory(install.here + "/Bricks.efx");
  const std::string replay = install.here + "/run.rpl";
  const CommandResult run =
      RunCommand(install.Runner(), {"--dir", install.here, "--until", "1", "--record", replay});
  ASSERT_EQ(run.exit_code, 124) << run.err;
  std::string error;
  const std::optional<Replay> recorded = ReadReplayFile(replay, &error);
  ASSERT_TRUE(recorded.has_value()) << error;
  if (std::string(c.taken).empty()) {
    EXPECT_FALSE(recorded->start.picture.has_value());
  } else {
    ASSERT_TRUE(recorded->start.picture.has_value());
    EXPECT_EQ(*recorded->start.picture, Fnv1a64(MarkedPicture(c.taken)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, InstalledRunnerLookupTest, testing::ValuesIn(kInstalled),
    [](const testing::TestParamInfo<InstalledCase>& info) { return info.param.label; });

// A replay played without --dir plays in a folder of its own, and the picture beside the
// player still comes before the installed one: the replay made here plays here.
TEST(InstalledRunnerLookup, AReplayInAFolderOfItsOwnStillTakesThePictureBesideThePlayer) {
  TempDir dir;
  const Install install(dir);
  Picture(install.here + "/Bricks.efx", MarkedPicture("here"));
  Picture(install.data + "/Bricks.efx", MarkedPicture("data"));
  const std::string in_here = "cd \"$0\" && exec \"$1\" ";
  const CommandResult made = RunCommand(
      "/bin/sh", {"-c", in_here + "--until 2 --keys 0.5:Space --record run.rpl", install.here,
                  install.Runner()});
  ASSERT_EQ(made.exit_code, 124) << made.err;
  const CommandResult played =
      RunCommand("/bin/sh", {"-c", in_here + "--replay run.rpl", install.here, install.Runner()});
  // Stopped where the recording was stopped.
  EXPECT_EQ(played.exit_code, 124) << played.err;
  EXPECT_NE(played.out.find("replay: reached the recorded end"), std::string::npos)
      << played.out << played.err;
}

}  // namespace
}  // namespace qm
