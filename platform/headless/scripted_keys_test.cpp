// Key scripts as a script or a player writes them: every key name, the entries refused and
// what the refusal says, and scripts read from files and pipes within their limit.
#include "platform/headless/scripted_keys.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/keys.h"
#include "platform/kit/quoted.h"
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

// What each name stands for is the kit's table of key names, tested beside it.
TEST(ParseKeyScript, ReadsCharactersAndEveryKeyName) {
  const std::vector<std::string> names = {
      "a",      "A",    "7",     ":",  "~",    "Enter", "Backspace", "Tab",    "Escape",
      "Space",  "Left", "Right", "Up", "Down", "Home",  "End",       "PageUp", "PageDown",
      "Insert", "Delete", "F1",  "F2", "F9",   "F10",   "F11",       "F12",
  };
  std::string script;
  for (size_t i = 0; i < names.size(); ++i) {
    // Any run of blanks, tabs and line ends separates entries.
    script += (i % 3 == 0 ? "\n" : i % 3 == 1 ? " \t" : "  ") + std::to_string(i) + ".25:" +
              names[i];
  }
  std::vector<ScriptedKey> keys = ScriptKeys(script);
  ASSERT_EQ(keys.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(keys[i].time, i + 0.25) << names[i];
    EXPECT_EQ(keys[i].key_text, KeyFromName(names[i])) << names[i];
  }
  EXPECT_TRUE(ScriptKeys("").empty());
  EXPECT_TRUE(ScriptKeys(" \n\t").empty());
  EXPECT_EQ(ScriptKeys("1e1:x")[0].time, 10);
}

TEST(ParseKeyScript, RefusesBadEntriesAndSaysWhich) {
  const std::vector<std::string> bad = {
      "a",      "12",      ":a",     "1:",      "x:a",   "-1:a",   "1:ab",  "1:Foo",
      "inf:a",  "nan:a",   "1.5.2:a", "0x10:a", "1 :a",  "+1:a",   "1:F13", "1:F0",
  };
  for (const std::string& entry : bad) {
    std::string error;
    EXPECT_FALSE(ParseKeyScript("0:a " + entry + " 9:b", &error).has_value()) << entry;
    EXPECT_THAT(error, HasSubstr(entry.substr(0, entry.find(' ')))) << entry;
  }
}

TEST(ParseKeyScript, ReadsAScriptFromAFile) {
  TempDir dir;
  // "@FILE", built by appending: g++ 12 at -O2 takes "@" + a path for an overflow.
  auto from = [&dir](const char* name) { return std::string("@").append(dir.File(name)); };
  ASSERT_TRUE(WriteWholeFile(dir.File("keys"), "0:Space\n1.5:4\r\n\t3:Enter\n"));
  std::vector<ScriptedKey> keys = ScriptKeys(from("keys"));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].time, 1.5);
  EXPECT_EQ(keys[1].key_text, "4");
  EXPECT_EQ(keys[2].key_text, "\r");

  ASSERT_TRUE(WriteWholeFile(dir.File("bad"), "0:Space\n2:Nothing\n"));
  std::string error;
  EXPECT_FALSE(ParseKeyScript(from("bad"), &error).has_value());
  EXPECT_THAT(error, HasSubstr("2:Nothing"));
  EXPECT_FALSE(ParseKeyScript(from("missing"), &error).has_value());
  EXPECT_THAT(error, HasSubstr(dir.File("missing")));
}

// Feeds a FIFO from a thread of its own, as a shell's `<(...)` does: `bytes` once, or
// without end when `endless`, until the reader closes its end.
std::jthread FeedPipe(const std::string& path, std::string bytes, bool endless) {
  return std::jthread([=] {
    // A write into a pipe the reader has closed fails (EPIPE) instead of killing the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    do {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
          ::close(fd);
          return;
        }
        done += static_cast<size_t>(put);
      }
    } while (endless);
    ::close(fd);
  });
}

struct ScriptFileCase {
  const char* label;
  // Lays out the script's path in `dir` and gives it; a pipe is fed by `feeder`.
  std::function<std::string(const TempDir& dir, std::jthread& feeder)> make;
  size_t keys;        // read when `error` is empty
  std::string error;  // what the refusal says
};

void PrintTo(const ScriptFileCase& c, std::ostream* out) { *out << c.label; }

std::string Made(const TempDir& dir, const std::string& bytes) {
  EXPECT_TRUE(WriteWholeFile(dir.File("keys"), bytes));
  return dir.File("keys");
}

std::string Fifo(const TempDir& dir) {
  EXPECT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  return dir.File("fifo");
}

// Blanks up to `size` bytes behind one entry.
std::string Padded(size_t size) {
  std::string bytes = "0:a";
  bytes.resize(size, ' ');
  return bytes;
}

const std::string kTooLong = "is longer than 16777216 bytes";
const std::string kNotAFile = "is not a regular file or a pipe";

const ScriptFileCase kScriptFiles[] = {
    {"AFile", [](const TempDir& d, std::jthread&) { return Made(d, "0:a 1:b\n"); }, 2, ""},
    {"AnEmptyFile", [](const TempDir& d, std::jthread&) { return Made(d, ""); }, 0, ""},
    {"AFileOfTheLongestLength",
     [](const TempDir& d, std::jthread&) { return Made(d, Padded(kMaxKeyScriptBytes)); }, 1, ""},
    {"AFileOneByteLonger",
     [](const TempDir& d, std::jthread&) { return Made(d, Padded(kMaxKeyScriptBytes + 1)); },
     0, kTooLong},
    // Refused on its length alone: not a byte of it is read.
    {"AHugeSparseFile",
     [](const TempDir& d, std::jthread&) {
       const std::string path = Made(d, "");
       std::filesystem::resize_file(path, uintmax_t{1} << 40);
       return path;
     },
     0, kTooLong},
    {"Missing", [](const TempDir& d, std::jthread&) { return d.File("missing"); }, 0,
     "cannot be read: No such file or directory"},
    {"ADanglingLink",
     [](const TempDir& d, std::jthread&) {
       std::filesystem::create_symlink(d.File("missing"), d.File("link"));
       return d.File("link");
     },
     0, "cannot be read: No such file or directory"},
    {"ADirectory", [](const TempDir& d, std::jthread&) { return d.Path(); }, 0,
     "is a directory"},
    // Endless, and the null device is no script either.
    {"DevZero", [](const TempDir&, std::jthread&) { return std::string("/dev/zero"); }, 0,
     kNotAFile},
    {"DevNull", [](const TempDir&, std::jthread&) { return std::string("/dev/null"); }, 0,
     kNotAFile},
    {"ALinkToDevZero",
     [](const TempDir& d, std::jthread&) {
       std::filesystem::create_symlink("/dev/zero", d.File("link"));
       return d.File("link");
     },
     0, kNotAFile},
    {"APipe",
     [](const TempDir& d, std::jthread& feeder) {
       const std::string path = Fifo(d);
       feeder = FeedPipe(path, "0:a 1:b 2:c", false);
       return path;
     },
     3, ""},
    {"AnEndlessPipe",
     [](const TempDir& d, std::jthread& feeder) {
       const std::string path = Fifo(d);
       feeder = FeedPipe(path, std::string(4096, ' '), true);
       return path;
     },
     0, kTooLong},
};

class KeyScriptFileTest : public testing::TestWithParam<ScriptFileCase> {};

TEST_P(KeyScriptFileTest, ReadsRegularFilesAndPipesWithinTheLimitAndRefusesTheRest) {
  const ScriptFileCase& c = GetParam();
  TempDir dir;
  std::jthread feeder;
  const std::string path = c.make(dir, feeder);
  std::string error;
  const auto keys = ParseKeyScript("@" + path, &error);
  // A feeder whose pipe was never opened is let go, so that a failing case cannot hang.
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
    ::close(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  }
  if (c.error.empty()) {
    ASSERT_TRUE(keys.has_value()) << error;
    EXPECT_EQ(keys->size(), c.keys);
  } else {
    EXPECT_FALSE(keys.has_value());
    EXPECT_THAT(error, HasSubstr(c.error));
    EXPECT_THAT(error, HasSubstr(Quoted(path)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyScriptFileTest, testing::ValuesIn(kScriptFiles),
    [](const testing::TestParamInfo<ScriptFileCase>& info) { return info.param.label; });

TEST(ParseKeyScript, QuotesABadEntryByItsFirstFortyBytesOnly) {
  struct Case {
    const char* label;
    std::string entry;
    std::string quoted;
  };
  const std::string ten_mb(10 << 20, 'x');
  // The quoted forty bytes and what follows them, built by appending: g++ 12 at -O2 takes
  // a sum of strings here for an overflow.
  auto quoted = [](char fill, const char* after) {
    return std::string("\"").append(40, fill).append(after);
  };
  const std::vector<Case> cases = {
      {"AShortEntry", "1:Nope", "\"1:Nope\""},
      {"FortyBytes", std::string(40, 'y'), quoted('y', "\"")},
      {"FortyOneBytes", std::string(41, 'y'), quoted('y', "\"... (41 bytes)")},
      {"TenMegabytes", ten_mb, quoted('x', "\"... (10485760 bytes)")},
      // What a terminal would act on is shown, not sent.
      {"ControlCodes", "1:\x1b[2J\x07\"\\\xff", "\"1:\\x1b[2J\\x07\\x22\\x5c\\xff\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseKeyScript("0:a " + c.entry + " 9:b", &error).has_value()) << c.label;
    EXPECT_THAT(error, HasSubstr("bad key entry " + c.quoted)) << c.label;
    EXPECT_LT(error.size(), 200u) << c.label;
  }
}

}  // namespace
}  // namespace qm
