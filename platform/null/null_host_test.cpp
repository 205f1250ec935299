// The whole program on the null host: games played through to what they keep in memory.
#include "platform/null/null_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/kit/replay_file.h"
#include "platform/run/run_end.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

// With no key in a game every level ends alike: the fastest game scores 580.
const std::vector<std::string> kFastestGame = {" ", "1", "5"};

struct NullRun {
  int status = 0;
  std::optional<std::string> record;
};

NullRun PlayOn(std::vector<std::string> keys, std::optional<std::string> record) {
  NullHost host(std::move(keys));
  host.Store().Put("Bricks.efx", ReadWholeFile(DataDirectory() + "/Bricks.efx"));
  if (record) host.Store().Put("BrickDat.brk", *record);
  NullRun run;
  const RunEnd end = RunToEnd(host, {});
  EXPECT_TRUE(end.ended);
  run.status = end.status;
  run.record = host.Store().Bytes("BrickDat.brk");
  return run;
}

std::vector<std::string> Then(std::vector<std::string> keys, const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(NullHostTest, GamesEndInTheRecordTheyLeaveInMemory) {
  struct Case {
    const char* label;
    std::vector<std::string> keys;
    std::optional<std::string> before;
    std::optional<std::string> after;
  };
  const std::string bob = "Bob" + std::string(12, ' ') + " 9999     ";
  const std::string ann = "Ann" + std::string(12, ' ') + " 580      ";
  const Case cases[] = {
      // The player goes before the title's key: nothing is opened but the picture.
      {"NoKeyAtAll", {}, std::nullopt, std::nullopt},
      {"ANewRecord", Then(kFastestGame, {"x", "A", "n", "n", "\r", "n"}), std::nullopt, ann},
      {"ARecordNotBeaten", Then(kFastestGame, {"x", "n"}), bob, bob},
      // Ended while the name is typed: the file the check opened stays empty.
      {"TheNameLeftUntyped", Then(kFastestGame, {"x", "A"}), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const NullRun run = PlayOn(c.keys, c.before);
    EXPECT_EQ(run.status, 0) << c.label;
    EXPECT_EQ(run.record, c.after) << c.label;
  }
}

// What a replay begins with is read through the host's files, so a run on files kept in
// memory records the record and the picture it really began with.
TEST(NullHostTest, AReplayStartsFromTheFilesTheHostKeeps) {
  NullHost host({});
  const std::string picture = ReadWholeFile(DataDirectory() + "/Bricks.efx");
  const std::string bob = "Bob" + std::string(12, ' ') + " 9999     ";
  host.Store().Put("Bricks.efx", picture);
  host.Store().Put("BrickDat.brk", bob + "and more");
  const ReplayStart start = StartHere(host);
  EXPECT_EQ(start.picture, Fnv1a64(picture));
  EXPECT_EQ(start.record, bob);

  NullHost bare({});
  EXPECT_EQ(StartHere(bare).picture, std::nullopt);
  EXPECT_EQ(StartHere(bare).record, std::nullopt);
}

}  // namespace
}  // namespace qm
