// The virtual-time host: key scripts, how time moves on polls, waits and idle loops, when
// shots and keys fall due, where a run stops, and the trace lines.
#include "platform/headless/headless_host.h"
#include "platform/headless/trace_lines.h"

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
#include "tests/support/run_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace qm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the virtual-time host with the emulated PC on it, driven by short key scripts such as "1:a
// 2:b", each key written after its time in seconds. A test registers its shots or its film first,
// then moves the clock by polls, waits or tones, and compares the time, the key queue and the log.
// Machine's log takes trace lines, and one test adds its shots to it, so that their order can be
// checked. Hundredths keeps what OnHundredths gives, and RunOver must be called to get its last
// picture. Times compare exactly because the host sets its clock to the very times due.
HeadlessOptions Options(const std::string& script, double until = 100) {
  HeadlessOptions options;
  options.keys = ScriptKeys(script);
  options.until = until;
  return options;
}

// A host with the emulated PC on it, as the program sees it.
struct Machine : TestPc {
  explicit Machine(HeadlessOptions options) : TestPc(std::move(options)) {
    // The sink is added once the PC is built, so nothing traced before that is in the log. It
    // holds `this`, so a Machine must stay where it was made.
    host.OnTrace([this](const std::string& line) { log.push_back(line); });
  }
  std::vector<std::string> log;  // trace lines and, in among them, shots taken
};

TEST(HeadlessHost, EachPollTakesOneStepAndBringsInTheKeysDueByThen) {
  Machine run(Options("0:a 0.000015:b"));
  // The first poll ends at 0.00001 and brings in only "a", due at 0; the second ends at 0.00002,
  // past the 0.000015 of "b".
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
    // With no key left an idle poll aims at `until`, here 10, and the host throws on getting
    // there.
    run.host.Poll(true);
    ADD_FAILURE() << "an idle poll with no key left should run to the end";
  } catch (const HeadlessTimeUp& up) {
    EXPECT_EQ(up.time, 10);
  }
  // The clock is moved before the throw, so it reads the end time afterwards.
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
  // At 10 microseconds a poll, 30 seconds would take three million polls. So few are enough only
  // because the keyboard soon polls as idle, and such a poll jumps to the key.
  EXPECT_LT(polls, 100);
}

TEST(HeadlessHost, WaitingMovesTimeOnlyForwardAndTypesTheKeysOnTheWay) {
  Machine run(Options("1:a 2:b 3:c"));
  // A key due exactly at the end of the wait is typed as well, so "b" is in the queue and "c" is
  // not.
  run.host.WaitUntil(2);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_EQ(run.pc.keyboard.Queued(), 2u);
  // A time already past is ignored: the clock stays and no key is typed.
  run.host.WaitUntil(1);
  EXPECT_EQ(run.host.Now(), 2);
  EXPECT_THAT(run.log, ElementsAre("1.000000 key a", "2.000000 key b"));
}

TEST(HeadlessHost, ATonePlayedAfterAnotherWaitsForItsEnd) {
  Machine run(Options(""));
  run.pc.speaker.PlayTone(0, 1);
  EXPECT_EQ(run.host.Now(), 0);
  // The first tone returned at time 0; this call has to move the clock to that tone's end before
  // its own can start.
  run.pc.speaker.PlayTone(0, 1);
  ASSERT_EQ(run.host.Tones().size(), 2u);
  EXPECT_EQ(run.host.Now(), run.host.Tones()[0].end);
  EXPECT_EQ(run.host.Tones()[1].start, run.host.Tones()[0].end);
}

TEST(HeadlessHost, ShotsShowTheScreenAsItStoodAndComeBeforeTheKeysOfTheirInstant) {
  Machine run(Options("1:a"));
  std::vector<FrameImage> images;
  auto take = [&](double t) {
    // `t` is captured by value because the callback runs long after take has returned. The image
    // is copied because the host draws into a picture of its own that lasts only for the call.
    run.host.ShotAt(t, [&, t](const FrameImage& image) {
      images.push_back(image);
      run.log.push_back("shot " + std::to_string(t) + " keys " +
                        std::to_string(run.pc.keyboard.Queued()));
    });
  };
  // Asked for out of order on purpose: the host keeps its shots sorted by time.
  take(1);
  take(0.5);
  take(5);
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  run.pc.screen.SetPixel(10, 20, 9);
  run.host.WaitUntil(3);
  // Drawn at 3, after the shots at 0.5 and 1 and before the one at 5, so only the last shows
  // colour 12.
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
  // The wait to 50 is cut to 2. The shot and the key due at 2 still happen; the key at 3 and the
  // shot at 2.5 do not.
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
  // The pause begins at 1 and "x" ends it at 5, so 4 seconds are held. "y" at 6 then falls at 6 -
  // 4 = 2 on the program's clock, just as this wait ends.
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
  // The wait is only to 2, but the pause never lets the program get there: the host takes the
  // shots left up to `until` and throws with the clock still at 1.
  EXPECT_THROW(run.host.WaitUntil(2), HeadlessTimeUp);
  EXPECT_EQ(run.host.Now(), 1);
  EXPECT_TRUE(late_shot);
}

// The pictures OnHundredths gives, by hundredth; a later one for the same hundredth
// replaces the earlier, as the moving picture takes them.
struct Hundredths {
  // The host keeps a callback that points to this object, so it must not be moved or copied and
  // must live until the run is over.
  explicit Hundredths(HeadlessHost& host) {
    host.OnHundredths([this](int64_t k, const FrameImage& image, bool last) {
      if (!pictures.empty()) {
        // Equal is allowed, since the last picture may come for a hundredth that was already
        // given.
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
    // The same division as the host uses for its hundredths, so a shot and its hundredth fall at
    // exactly the same time.
    run.host.ShotAt(static_cast<double>(k) / 100,
                    [&, k](const FrameImage& image) { shots[k] = image; });
  }
  run.pc.screen.WriteText("still");
  // Stops between two hundredths, so 30 is the last without the blinking word and 31 the first
  // that can have it.
  run.host.WaitUntil(0.305);
  run.pc.screen.SetTextColour(20);
  run.pc.screen.WriteText("blink");
  // The program's 1.5 s is the script's 4: the pause held it for 2.5 s.
  run.host.WaitUntil(1.5);
  run.pc.screen.SetTextColour(7);
  run.pc.screen.WriteText("later");
  EXPECT_THROW(run.host.WaitUntil(10), HeadlessTimeUp);
  // Only now does the film get its last picture, so this comes after the throw and before the
  // comparisons.
  run.host.RunOver();

  ASSERT_EQ(shots.size(), times.size());
  for (const auto& [k, shot] : shots) {
    EXPECT_TRUE(film.At(k).pixels == shot.pixels) << "hundredth " << k;
    EXPECT_TRUE(film.At(k).palette == shot.palette) << "hundredth " << k;
  }
  // The blink turns at 2 * 16/70 = 0.457 seconds, between these two.
  EXPECT_TRUE(film.At(45).pixels != film.At(46).pixels) << "the blink turned";
  // The fifth turn is at 1.143 of the program's time, and the 2.5 seconds held put it at 3.643 in
  // script time.
  EXPECT_TRUE(film.At(364).pixels != film.At(365).pixels) << "the blink turned after the pause";
  EXPECT_TRUE(film.At(92).pixels == film.At(349).pixels) << "the pause holds the blink";
  // The shot at 4.00 is taken as the wait gets there, before "later" is written, so the word first
  // shows at 401.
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
  // Each stretch of waiting gives one picture when nothing blinks. They come at 0, 1, 10001 and
  // 200001, and the end adds 500000, which makes five.
  EXPECT_LT(film.pictures.size(), 10u) << "500000 hundredths of one still picture";
  EXPECT_EQ(film.At(0).pixels[2 * kScreenWidth + 1], 3);
  EXPECT_EQ(film.At(1).pixels[2 * kScreenWidth + 1], 4);
  EXPECT_EQ(film.end, 500000);
}

TEST(HeadlessHost, TheLastPictureIsTheScreenAtTheEndInTheHundredthItEndsIn) {
  Machine run(Options("", 100));
  Hundredths film(run.host);
  run.pc.screen.SetScreenMode(ScreenMode::Graphics);
  // Hundredths up to 234 are given during this wait. The pixel drawn after it can show only in the
  // picture RunOver gives, at 235, the first hundredth not before 2.345.
  run.host.WaitUntil(2.345);
  run.pc.screen.SetPixel(5, 5, 9);
  run.host.RunOver();
  EXPECT_EQ(film.end, 235);
  EXPECT_EQ(film.At(234).pixels[5 * kScreenWidth + 5], 0);
  EXPECT_EQ(film.At(235).pixels[5 * kScreenWidth + 5], 9);
}

TEST(HeadlessHost, AKeyThatFindsTheQueueFullIsNoKeyEvent) {
  std::string script;
  // Seventeen keys, "a" to "q", all due at the same instant.
  for (int i = 0; i < 17; ++i) script += "1:" + std::string(1, static_cast<char>('a' + i)) + " ";
  Machine run(Options(script));
  run.host.WaitUntil(1);
  EXPECT_EQ(run.pc.keyboard.Queued(), Keyboard::kCapacity);
  ASSERT_EQ(run.log.size(), Keyboard::kCapacity);
  // "o" is the fifteenth letter, so the queue holds 15. "p" and "q" are refused by the keyboard
  // and leave no trace line.
  EXPECT_EQ(run.log.back(), "1.000000 key o");
}

TEST(HeadlessHost, TraceLines) {
  Machine run(Options("0:Enter 0:F12 0:Left"));
  // Widened to a double this is no longer exactly 43199.96, yet the line must show the short form
  // of the float.
  run.host.RandomSeeded(43199.96f);  // a clock reading, a float
  run.host.RandomSeeded(0.1);
  // Keys due at 0 are traced at 0.000000, because the clock moves on by the poll's step only after
  // they are typed.
  run.host.Poll(false);
  // A tone's line bears its own start, 1.5, and not the clock's time, so it may stand ahead of
  // lines with earlier times.
  run.host.ToneScheduled(Tone{1.5, 1.6, 415, 57});
  const uint8_t bytes[] = {0x0a, 0xff, 0x00};
  run.host.FileWritten("BrickDat.brk", 21, bytes);
  // Trace times have six decimals and are rounded, so this reads 12.345679.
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
