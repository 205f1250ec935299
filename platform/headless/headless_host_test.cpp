// The virtual-time host: key scripts, how time moves on polls, waits and idle loops, when
// shots and keys fall due, where a run stops, and the trace lines.
#include "platform/headless/headless_host.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/kit/keys.h"
#include "platform/kit/quoted.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ParseKeyScript's own message is shown when a script is refused, and the empty list returned then
// lets the test run on, since ASSERT cannot be used in a function that returns a value.
std::vector<ScriptedKey> Keys(const std::string& script) {
  std::string error;
  auto keys = ParseKeyScript(script, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  return keys.value_or(std::vector<ScriptedKey>{});
}

// The other options keep their defaults; ATonePlayedAfterAnotherWaitsForItsEnd relies on that, as
// Tones() is filled only while keep_tones is true.
HeadlessOptions Options(const std::string& script, double until = 100) {
  HeadlessOptions options;
  options.keys = Keys(script);
  options.until = until;
  return options;
}

// What each name stands for is the kit's table of key names, tested beside it.
TEST(ParseKeyScript, ReadsCharactersAndEveryKeyName) {
  const std::vector<std::string> names = {
      "a",      "A",    "7",     ":",  "~",    "Enter", "Backspace", "Tab",    "Escape",
      "Space",  "Left", "Right", "Up", "Down", "Home",  "End",       "PageUp", "PageDown",
      "Insert", "Delete", "F1",  "F2", "F9",   "F10",   "F11",       "F12",
  };
  std::string script;
  // Entry 4 becomes " \t4.25:~". Entry 3 becomes "\n3.25::", where the second colon is the key
  // itself, so an entry has to be split at its first colon.
  for (size_t i = 0; i < names.size(); ++i) {
    // Any run of blanks, tabs and line ends separates entries.
    script += (i % 3 == 0 ? "\n" : i % 3 == 1 ? " \t" : "  ") + std::to_string(i) + ".25:" +
              names[i];
  }
  std::vector<ScriptedKey> keys = Keys(script);
  ASSERT_EQ(keys.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // A quarter is exact in binary, so the times can be compared with EXPECT_EQ and no tolerance.
    EXPECT_EQ(keys[i].time, i + 0.25) << names[i];
    EXPECT_EQ(keys[i].key_text, KeyFromName(names[i])) << names[i];
  }
  // A script with no entries is valid and gives a list without keys, which is not the same as the
  // refusal that gives no list.
  EXPECT_TRUE(Keys("").empty());
  EXPECT_TRUE(Keys(" \n\t").empty());
  EXPECT_EQ(Keys("1e1:x")[0].time, 10);
}

TEST(ParseKeyScript, RefusesBadEntriesAndSaysWhich) {
  // The C library's strtod would take "inf", "nan", "0x10", "+1" and "-1" as numbers; as script
  // times they are refused.
  const std::vector<std::string> bad = {
      "a",      "12",      ":a",     "1:",      "x:a",   "-1:a",   "1:ab",  "1:Foo",
      "inf:a",  "nan:a",   "1.5.2:a", "0x10:a", "1 :a",  "+1:a",   "1:F13", "1:F0",
  };
  for (const std::string& entry : bad) {
    std::string error;
    // The good entries on both sides show that one bad entry refuses the whole script, with no
    // partial list of keys.
    EXPECT_FALSE(ParseKeyScript("0:a " + entry + " 9:b", &error).has_value()) << entry;
    // "1 :a" falls apart at its blank into "1" and ":a", and the error names the first of them, so
    // only the text before a blank is looked for.
    EXPECT_THAT(error, HasSubstr(entry.substr(0, entry.find(' ')))) << entry;
  }
}

TEST(ParseKeyScript, ReadsAScriptFromAFile) {
  TempDir dir;
  // The carriage return has to count as a separator too, or the second key would come out as
  // "4\r".
  ASSERT_TRUE(WriteWholeFile(dir.File("keys"), "0:Space\n1.5:4\r\n\t3:Enter\n"));
  std::vector<ScriptedKey> keys = Keys("@" + dir.File("keys"));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].time, 1.5);
  EXPECT_EQ(keys[1].key_text, "4");
  EXPECT_EQ(keys[2].key_text, "\r");

  ASSERT_TRUE(WriteWholeFile(dir.File("bad"), "0:Space\n2:Nothing\n"));
  std::string error;
  EXPECT_FALSE(ParseKeyScript("@" + dir.File("bad"), &error).has_value());
  EXPECT_THAT(error, HasSubstr("2:Nothing"));
  EXPECT_FALSE(ParseKeyScript("@" + dir.File("missing"), &error).has_value());
  EXPECT_THAT(error, HasSubstr(dir.File("missing")));
}

// Feeds a FIFO from a thread of its own, as a shell's `<(...)` does: `bytes` once, or
// without end when `endless`, until the reader closes its end.
std::jthread FeedPipe(const std::string& path, std::string bytes, bool endless) {
  // The lambda copies `path` and `bytes`, as the thread outlives this call. Destroying the jthread
  // joins it, so a feeder that never finished would hang its test.
  return std::jthread([=] {
    // A write into a pipe the reader has closed fails (EPIPE) instead of killing the test.
    sigset_t pipe_signal;
    // The mask belongs to this thread alone, and SIGPIPE goes to the thread that writes; blocked
    // here, it stays pending while write returns its error.
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    // Opening a FIFO for writing blocks until someone opens it for reading, which is why the
    // feeder cannot run on the thread that parses.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    do {
      // A pipe may take only part of what is offered; `done` counts the bytes gone, and the rest
      // is offered again.
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An endless feeder leaves its loop only here, once the reader has closed its end and the
        // write fails.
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
  // Also the last part of the test's name, so it must be unique in the table and hold no blanks or
  // punctuation.
  const char* label;
  // Lays out the script's path in `dir` and gives it; a pipe is fed by `feeder`.
  std::function<std::string(const TempDir& dir, std::jthread& feeder)> make;
  size_t keys;        // read when `error` is empty
  // Empty means that the script is accepted; otherwise it is a part of the message, which must
  // quote the path as well.
  std::string error;  // what the refusal says
};

// GoogleTest finds this by its name and argument type, and prints the label where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ScriptFileCase& c, std::ostream* out) { *out << c.label; }

std::string Made(const TempDir& dir, const std::string& bytes) {
  EXPECT_TRUE(WriteWholeFile(dir.File("keys"), bytes));
  return dir.File("keys");
}

// This only makes the FIFO. A feeder must be started on it before it is parsed, or a blocking open
// for reading would wait for a writer without end.
std::string Fifo(const TempDir& dir) {
  EXPECT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  return dir.File("fifo");
}

// Blanks up to `size` bytes behind one entry.
std::string Padded(size_t size) {
  // `size` must be at least 3, or resize would cut the entry. The blanks are separators, so the
  // file holds one key however long it is.
  std::string bytes = "0:a";
  bytes.resize(size, ' ');
  return bytes;
}

// This is kMaxKeyScriptBytes, 16 * 1048576, written out as the message shows it; a change to the
// limit must be made here too.
const std::string kTooLong = "is longer than 16777216 bytes";
const std::string kNotAFile = "is not a regular file or a pipe";

// The table copies kTooLong and kNotAFile when it is initialised, so they have to stay above it in
// this file: globals of one file are set up in the order they are written.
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
       // The file is given a length of 1 TiB without any data being written. The cast matters, as
       // shifting a plain int by 40 bits is undefined.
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
       // The refusal goes by what the link leads to, so the kind of file must be looked up through
       // the link.
       std::filesystem::create_symlink("/dev/zero", d.File("link"));
       return d.File("link");
     },
     0, kNotAFile},
    {"APipe",
     [](const TempDir& d, std::jthread& feeder) {
       const std::string path = Fifo(d);
       // The feeder closes its end after these 11 bytes, and that end of file is what completes
       // the script for the reader.
       feeder = FeedPipe(path, "0:a 1:b 2:c", false);
       return path;
     },
     3, ""},
    {"AnEndlessPipe",
     [](const TempDir& d, std::jthread& feeder) {
       const std::string path = Fifo(d);
       // A pipe has no length to look up, so the limit has to be noticed while reading; 4096 of
       // these blocks reach it exactly. Blanks never make a bad entry, so length is the only
       // ground for refusal.
       feeder = FeedPipe(path, std::string(4096, ' '), true);
       return path;
     },
     0, kTooLong},
};

class KeyScriptFileTest : public testing::TestWithParam<ScriptFileCase> {};

TEST_P(KeyScriptFileTest, ReadsRegularFilesAndPipesWithinTheLimitAndRefusesTheRest) {
  const ScriptFileCase& c = GetParam();
  TempDir dir;
  // Declared after `dir`, so it is destroyed, and with that joined, while the directory object
  // still exists.
  std::jthread feeder;
  const std::string path = c.make(dir, feeder);
  std::string error;
  const auto keys = ParseKeyScript("@" + path, &error);
  // A feeder whose pipe was never opened is let go, so that a failing case cannot hang.
  struct stat info;
  // Opening the read end with O_NONBLOCK succeeds even without a writer and wakes a feeder stuck
  // in its own open. Closing it at once makes the feeder's writes fail, so its join returns.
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
  // The cut comes after the fortieth byte: 40 bytes are quoted whole, while 41 lose one and gain
  // the count. A quote or backslash inside the entry becomes \x22 or \x5c, so it cannot be taken
  // for the closing quote.
  const std::vector<Case> cases = {
      {"AShortEntry", "1:Nope", "\"1:Nope\""},
      {"FortyBytes", std::string(40, 'y'), "\"" + std::string(40, 'y') + "\""},
      {"FortyOneBytes", std::string(41, 'y'),
       "\"" + std::string(40, 'y') + "\"... (41 bytes)"},
      {"TenMegabytes", ten_mb, "\"" + ten_mb.substr(0, 40) + "\"... (10485760 bytes)"},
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

TEST(FixedSeconds, PrintsEveryFiniteTimeInFull) {
  EXPECT_EQ(FixedSeconds(0), "0.000000");
  EXPECT_EQ(FixedSeconds(12.3456789), "12.345679");
  EXPECT_EQ(FixedSeconds(1e15), "1000000000000000.000000");
  // The largest double has 309 digits before the point, and the point with six decimals makes 7
  // more, so a short fixed buffer would not hold it.
  const std::string largest = FixedSeconds(1.7976931348623157e308);
  EXPECT_EQ(largest.size(), 309u + 7u);
  EXPECT_EQ(largest.substr(0, 6), "179769");
  EXPECT_EQ(largest.substr(309), ".000000");
}

// A host with the emulated PC on it, as the program sees it.
struct Machine : TestPc {
  explicit Machine(HeadlessOptions options) : TestPc(std::move(options)) {
    // The sink keeps a pointer to this object, so a Machine must stay where it was built and not
    // be copied or moved.
    host.OnTrace([this](const std::string& line) { log.push_back(line); });
  }
  std::vector<std::string> log;  // trace lines and, in among them, shots taken
};

TEST(HeadlessHost, EachPollTakesOneStepAndBringsInTheKeysDueByThen) {
  // With steps of 10 microseconds, the first poll ends at 0.000010 and brings in only "a"; the
  // second ends at 0.000020, past the 0.000015 of "b".
  Machine run(Options("0:a 0.000015:b"));
  run.host.Poll(false);
  EXPECT_EQ(run.host.Now(), HeadlessHost::kPollStep);
  EXPECT_EQ(run.pc.keyboard.Queued(), 1u);
  run.host.Poll(false);
  EXPECT_EQ(run.host.Now(), 2 * HeadlessHost::kPollStep);
  EXPECT_EQ(run.pc.keyboard.PollKey(), "a");
  EXPECT_EQ(run.pc.keyboard.PollKey(), "b");
}

TEST(HeadlessHost, AnIdlePollJumpsToTheNextKeyAndFinallyToTheEnd) {
  // Written out of order: still typed in time order.
  Machine run(Options("4:b 2.5:a", 10));
  run.host.Poll(true);
  EXPECT_EQ(run.host.Now(), 2.5);
  EXPECT_EQ(run.pc.keyboard.Queued(), 1u);
  run.host.Poll(true);
  EXPECT_EQ(run.host.Now(), 4);
  EXPECT_EQ(run.pc.keyboard.PollKey(), "a");
  // A try block is used instead of EXPECT_THROW because the time carried by the exception is
  // checked too.
  try {
    run.host.Poll(true);
    ADD_FAILURE() << "an idle poll with no key left should run to the end";
  } catch (const HeadlessTimeUp& up) {
    EXPECT_EQ(up.time, 10);
  }
  EXPECT_EQ(run.host.Now(), 10);
  EXPECT_THAT(run.log, ElementsAre("2.500000 key a", "4.000000 key b"));
}

TEST(HeadlessHost, AKeyWaitThatSeesNothingChangeGetsToTheKeyInFewPolls) {
  Machine run(Options("30:x", 100));
  int polls = 0;
  std::string key;
  // At 10 microseconds a poll, 30 seconds would take 3000000 polls; staying under 100 shows that
  // fruitless polls in a row come to count as idle and jump to the key.
  while (key.empty()) {
    key = run.pc.keyboard.PollKey();
    ++polls;
  }
  EXPECT_EQ(key, "x");
  EXPECT_EQ(run.host.Now(), 30);
  EXPECT_LT(polls, 100);
}

TEST(HeadlessHost, WaitingMovesTimeOnlyForwardAndTypesTheKeysOnTheWay) {
  Machine run(Options("1:a 2:b 3:c"));
  run.host.WaitUntil(2);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_EQ(run.pc.keyboard.Queued(), 2u);
  // A time already past is no error: the wait returns at once and the clock stays at 2.
  run.host.WaitUntil(1);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_THAT(run.log, ElementsAre("1.000000 key a", "2.000000 key b"));
}

TEST(HeadlessHost, ATonePlayedAfterAnotherWaitsForItsEnd) {
  Machine run(Options(""));
  // The first tone is only scheduled and returns with the clock still at 0; the second call is the
  // one that waits, until the first tone has ended.
  run.pc.speaker.PlayTone(0, 1);
  EXPECT_EQ(run.host.Now(), 0);
  run.pc.speaker.PlayTone(0, 1);
  ASSERT_EQ(run.host.Tones().size(), 2u);
  EXPECT_EQ(run.host.Now(), run.host.Tones()[0].end);
  EXPECT_EQ(run.host.Tones()[1].start, run.host.Tones()[0].end);
}

TEST(HeadlessHost, ShotsShowTheScreenAsItStoodAndComeBeforeTheKeysOfTheirInstant) {
  Machine run(Options("1:a"));
  std::vector<FrameImage> images;
  auto take = [&](double t) {
    // `t` is captured by value because the shot is taken long after `take` has returned; the
    // logged queue length shows whether a key of the same instant was typed before it.
    run.host.ShotAt(t, [&, t](const FrameImage& image) {
      images.push_back(image);
      run.log.push_back("shot " + std::to_string(t) + " keys " +
                        std::to_string(run.pc.keyboard.Queued()));
    });
  };
  take(1);
  take(0.5);
  take(5);
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  run.pc.screen.SetPixel(10, 20, 9);
  run.host.WaitUntil(3);
  run.pc.screen.SetPixel(10, 20, 12);
  run.host.WaitUntil(6);
  // The shots were asked for as 1, 0.5, 5 but come in time order. At 1 the queue is still empty,
  // since the shot precedes "a"; at 5 that key is waiting.
  EXPECT_THAT(run.log, ElementsAre("shot 0.500000 keys 0", "shot 1.000000 keys 0",
                                   "1.000000 key a", "shot 5.000000 keys 1"));
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].pixels[20 * kScreenWidth + 10], 9);
  EXPECT_EQ(images[1].pixels[20 * kScreenWidth + 10], 9);
  EXPECT_EQ(images[2].pixels[20 * kScreenWidth + 10], 12);
  EXPECT_EQ(images[2].pixels[20 * kScreenWidth + 11], 0);
}

TEST(HeadlessHost, TheRunStopsAtUntilWithWhatWasDueThen) {
  Machine run(Options("2:a 3:b", 2));
  bool at_end = false;
  bool after_end = false;
  run.host.ShotAt(2, [&](const FrameImage&) { at_end = true; });
  run.host.ShotAt(2.5, [&](const FrameImage&) { after_end = true; });
  // The end is inclusive: the shot and the key at exactly 2 still happen before the throw, while
  // those at 2.5 and 3 do not.
  EXPECT_THROW(run.host.WaitUntil(50), HeadlessTimeUp);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_TRUE(at_end);
  EXPECT_FALSE(after_end);
  EXPECT_THAT(run.log, ElementsAre("2.000000 key a"));
}

TEST(HeadlessHost, APauseHoldsTheProgramsTimeUntilTheNextKeyWhichGoesNoFurther) {
  // Script times run on through the pause: "y" at 6 comes 2 s of the program after it.
  Machine run(Options("1:Pause 5:x 6:y", 10));
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  run.pc.screen.SetPixel(3, 4, 9);
  std::vector<int> seen;
  run.host.ShotAt(3, [&](const FrameImage& image) {
    seen.push_back(image.pixels[4 * kScreenWidth + 3]);
  });
  // The pause runs from 1 to 5 in script time, 4 seconds, so "y" at 6 falls at 6 - 4 = 2 for the
  // program, just when this wait ends.
  run.host.WaitUntil(2);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_EQ(run.pc.keyboard.PollKey(), "y");
  EXPECT_EQ(run.pc.keyboard.Queued(), 0u);
  EXPECT_THAT(seen, ElementsAre(9)) << "a look during the pause sees the screen as it stood";
  EXPECT_THAT(run.log, ElementsAre("1.000000 pause 4.000000", "2.000000 key y"));
  // `until` is on the script's clock: 10 there is 6 for the program.
  EXPECT_THROW(run.host.WaitUntil(50), HeadlessTimeUp);
  EXPECT_EQ(run.host.Now(), 6);
}

TEST(HeadlessHost, APauseThatNoKeyEndsLastsToTheEndOfTheRun) {
  Machine run(Options("1:Pause", 10));
  bool late_shot = false;
  run.host.ShotAt(9.5, [&](const FrameImage&) { late_shot = true; });
  EXPECT_THROW(run.host.WaitUntil(2), HeadlessTimeUp);
  // Script time has run to 10 and taken the shot at 9.5 on the way, but the program's clock still
  // stands where the pause began.
  EXPECT_EQ(run.host.Now(), 1);
  EXPECT_TRUE(late_shot);
}

// The pictures OnHundredths gives, by hundredth; a later one for the same hundredth
// replaces the earlier, as the moving picture takes them.
struct Hundredths {
  explicit Hundredths(HeadlessHost& host) {
    host.OnHundredths([this](int64_t k, const FrameImage& image, bool last) {
      if (!pictures.empty()) {
        EXPECT_GE(k, pictures.rbegin()->first) << "hundredths go on";
      }
      EXPECT_FALSE(ended) << "nothing after the last picture";
      pictures[k] = image;
      ended = last;
      if (last) end = k;
    });
  }
  // What the moving picture shows at hundredth k: the last picture given by then.
  const FrameImage& At(int64_t k) const { return std::prev(pictures.upper_bound(k))->second; }
  // Ordered by hundredth, so At can step back from the first entry past k. That needs an entry at
  // or before k, which the picture for k = 0 provides.
  std::map<int64_t, FrameImage> pictures;
  bool ended = false;
  int64_t end = -1;
};

TEST(HeadlessHost, EachHundredthShowsWhatAShotThenShowsBlinkAndPauseIncluded) {
  // A blinking word from 0.305, a pause from 1 to 3.5 in script time, a word at 4.
  Machine run(Options("1:Pause 3.5:x 5:y", 6));
  Hundredths film(run.host);
  // Around the blink's turns (every 16/70 s of the program's time), the pause's edges,
  // the change and the end.
  const std::vector<int64_t> times = {0,   1,   22,  23,  30,  31,  32,  45,  46,  68,
                                      69,  91,  92,  99,  100, 101, 150, 349, 350, 351,
                                      364, 365, 399, 400, 401, 420, 599, 600};
  std::map<int64_t, FrameImage> shots;
  for (int64_t k : times) {
    run.host.ShotAt(static_cast<double>(k) / 100,
                    [&, k](const FrameImage& image) { shots[k] = image; });
  }
  run.pc.screen.WriteText("still");
  run.host.WaitUntil(0.305);
  run.pc.screen.SetTextColour(20);
  run.pc.screen.WriteText("blink");
  // The program's 1.5 s is the script's 4: the pause held it for 2.5 s.
  run.host.WaitUntil(1.5);
  run.pc.screen.SetTextColour(7);
  run.pc.screen.WriteText("later");
  EXPECT_THROW(run.host.WaitUntil(10), HeadlessTimeUp);
  // The throw only stops the program; the closing picture, with `last` true, is handed over by
  // this call, so it must come before the film is checked.
  run.host.RunOver();

  ASSERT_EQ(shots.size(), times.size());
  for (const auto& [k, shot] : shots) {
    EXPECT_TRUE(film.At(k).pixels == shot.pixels) << "hundredth " << k;
    EXPECT_TRUE(film.At(k).palette == shot.palette) << "hundredth " << k;
  }
  EXPECT_TRUE(film.At(45).pixels != film.At(46).pixels) << "the blink turned";
  EXPECT_TRUE(film.At(364).pixels != film.At(365).pixels) << "the blink turned after the pause";
  EXPECT_TRUE(film.At(92).pixels == film.At(349).pixels) << "the pause holds the blink";
  // The shot at 400 was taken as the wait reached script time 4, before "later" was written, so
  // the word first shows at 401.
  EXPECT_TRUE(film.At(400).pixels != film.At(401).pixels);
  EXPECT_TRUE(film.ended);
  EXPECT_EQ(film.end, 600) << "the run ends at until, in script time";
}

TEST(HeadlessHost, AStillScreenIsNotDrawnAtEveryHundredth) {
  // Keys stop the wait on the way; none of them changes the screen.
  Machine run(Options("100:a 2000:b", 5000));
  Hundredths film(run.host);
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  run.pc.screen.SetPixel(1, 2, 3);
  run.host.WaitUntil(0.004);
  run.pc.screen.SetPixel(1, 2, 4);  // in the same hundredth as the pixel before: merged
  EXPECT_THROW(run.host.WaitUntil(6000), HeadlessTimeUp);
  run.host.RunOver();
  EXPECT_LT(film.pictures.size(), 10u) << "500000 hundredths of one still picture";
  // Hundredth 0 falls due as the first wait starts, before the second SetPixel, so it keeps colour
  // 3; the change at 0.004 first shows in hundredth 1.
  EXPECT_EQ(film.At(0).pixels[2 * kScreenWidth + 1], 3);
  EXPECT_EQ(film.At(1).pixels[2 * kScreenWidth + 1], 4);
  EXPECT_EQ(film.end, 500000);
}

TEST(HeadlessHost, TheLastPictureIsTheScreenAtTheEndInTheHundredthItEndsIn) {
  Machine run(Options("", 100));
  Hundredths film(run.host);
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  run.host.WaitUntil(2.345);
  run.pc.screen.SetPixel(5, 5, 9);
  // Called without a HeadlessTimeUp, as when a program ends by itself before `until`. The end at
  // 2.345 is rounded up to hundredth 235, so the pixel drawn at that moment does not appear in
  // 234.
  run.host.RunOver();
  EXPECT_EQ(film.end, 235);
  EXPECT_EQ(film.At(234).pixels[5 * kScreenWidth + 5], 0);
  EXPECT_EQ(film.At(235).pixels[5 * kScreenWidth + 5], 9);
}

TEST(HeadlessHost, AKeyThatFindsTheQueueFullIsNoKeyEvent) {
  std::string script;
  for (int i = 0; i < 17; ++i) script += "1:" + std::string(1, static_cast<char>('a' + i)) + " ";
  Machine run(Options(script));
  run.host.WaitUntil(1);
  EXPECT_EQ(run.pc.keyboard.Queued(), Keyboard::kCapacity);
  ASSERT_EQ(run.log.size(), Keyboard::kCapacity);
  // "o" is the fifteenth letter, so the queue holds 15 keys; "p" and "q" are dropped and leave no
  // trace line.
  EXPECT_EQ(run.log.back(), "1.000000 key o");
}

TEST(HeadlessHost, TraceLines) {
  Machine run(Options("0:Enter 0:F12 0:Left"));
  // Widened to double, this float is 43199.9609375, yet the trace must show the short form
  // 43199.96; 0.1, which no float holds exactly, must come out short as well.
  run.host.RandomSeeded(43199.96f);  // a clock reading, a float
  run.host.RandomSeeded(0.1);
  run.host.Poll(false);
  // The tone's line carries its own start, 1.5, and not the current time, so the trace is in order
  // of events and its times can step back, here to 0.000010.
  run.host.ToneScheduled(Tone{1.5, 1.6, 415, 57});
  const uint8_t bytes[] = {0x0a, 0xff, 0x00};
  // The line gives the name, the position and then the bytes as two hex digits each, with leading
  // zeros kept: 0a, ff, 00.
  run.host.FileWritten("BrickDat.brk", 21, bytes);
  run.host.WaitUntil(12.3456789);
  run.host.TraceEnd(1);
  EXPECT_THAT(run.log, ElementsAre("0.000000 seed 43199.96", "0.000000 seed 0.1",
                                   "0.000000 key Enter", "0.000000 key F12",
                                   "0.000000 key Left", "1.500000 tone 415 57",
                                   "0.000010 write BrickDat.brk 21 0aff00",
                                   "12.345679 end 1"));
}

}  // namespace
}  // namespace qm
