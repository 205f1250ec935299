// The virtual-time host: key scripts, how time moves on polls, waits and idle loops, when
// shots and keys fall due, where a run stops, and the trace lines.
#include "platform/headless/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<ScriptedKey> Keys(const std::string& script) {
  std::string error;
  auto keys = ParseKeyScript(script, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  return keys.value_or(std::vector<ScriptedKey>{});
}

HeadlessOptions Options(const std::string& script, double until = 100) {
  HeadlessOptions options;
  options.keys = Keys(script);
  options.until = until;
  return options;
}

TEST(ParseKeyScript, ReadsCharactersAndEveryKeyName) {
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a", "a"},
      {"A", "A"},
      {"7", "7"},
      {":", ":"},
      {"~", "~"},
      {"Enter", "\r"},
      {"Backspace", "\b"},
      {"Tab", "\t"},
      {"Escape", "\x1b"},
      {"Space", " "},
      {"Left", key::Extended(key::kLeft)},
      {"Right", key::Extended(key::kRight)},
      {"Up", key::Extended(key::kUp)},
      {"Down", key::Extended(key::kDown)},
      {"Home", key::Extended(key::kHome)},
      {"End", key::Extended(key::kEnd)},
      {"PageUp", key::Extended(key::kPageUp)},
      {"PageDown", key::Extended(key::kPageDown)},
      {"Insert", key::Extended(key::kInsert)},
      {"Delete", key::Extended(key::kDelete)},
      {"F1", key::Extended(59)},
      {"F2", key::Extended(60)},
      {"F9", key::Extended(67)},
      {"F10", key::Extended(68)},
      {"F11", key::Extended(133)},
      {"F12", key::Extended(134)},
  };
  std::string script;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Any run of blanks, tabs and line ends separates entries.
    script += (i % 3 == 0 ? "\n" : i % 3 == 1 ? " \t" : "  ") + std::to_string(i) + ".25:" +
              cases[i].name;
  }
  std::vector<ScriptedKey> keys = Keys(script);
  ASSERT_EQ(keys.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(keys[i].time, i + 0.25) << cases[i].name;
    EXPECT_EQ(keys[i].key_text, cases[i].text) << cases[i].name;
  }
  EXPECT_TRUE(Keys("").empty());
  EXPECT_TRUE(Keys(" \n\t").empty());
  EXPECT_EQ(Keys("1e1:x")[0].time, 10);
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

// A host with the emulated PC on it, as the program sees it.
struct Machine : TestPc {
  explicit Machine(HeadlessOptions options) : TestPc(std::move(options)) {
    host.OnTrace([this](const std::string& line) { log.push_back(line); });
  }
  std::vector<std::string> log;  // trace lines and, in among them, shots taken
};

TEST(HeadlessHost, EachPollTakesOneStepAndBringsInTheKeysDueByThen) {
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
  run.host.WaitUntil(1);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_THAT(run.log, ElementsAre("1.000000 key a", "2.000000 key b"));
}

TEST(HeadlessHost, ATonePlayedAfterAnotherWaitsForItsEnd) {
  Machine run(Options(""));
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
  EXPECT_THROW(run.host.WaitUntil(50), HeadlessTimeUp);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_TRUE(at_end);
  EXPECT_FALSE(after_end);
  EXPECT_THAT(run.log, ElementsAre("2.000000 key a"));
}

TEST(HeadlessHost, AKeyThatFindsTheQueueFullIsNoKeyEvent) {
  std::string script;
  for (int i = 0; i < 17; ++i) script += "1:" + std::string(1, static_cast<char>('a' + i)) + " ";
  Machine run(Options(script));
  run.host.WaitUntil(1);
  EXPECT_EQ(run.pc.keyboard.Queued(), Keyboard::kCapacity);
  ASSERT_EQ(run.log.size(), Keyboard::kCapacity);
  EXPECT_EQ(run.log.back(), "1.000000 key o");
}

TEST(HeadlessHost, TraceLines) {
  Machine run(Options("0:Enter 0:F12 0:Left"));
  run.host.RandomSeeded(43199.96f);  // a clock reading, a float
  run.host.RandomSeeded(0.1);
  run.host.Poll(false);
  run.host.ToneScheduled(Tone{1.5, 1.6, 415, 57});
  const uint8_t bytes[] = {0x0a, 0xff, 0x00};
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
