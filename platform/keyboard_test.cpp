// The keyboard queue, and the polls the host is told are idle: only those may let the
// headless host jump ahead to the next key, so a loop that draws or plays must never
// be taken for one.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr double kKeyTime = 5;

HeadlessOptions WithKeyAt(double time) {
  HeadlessOptions options;
  options.keys = {{time, "k"}};
  options.until = 100;
  return options;
}

TEST(KeyboardTest, HoldsFifteenKeysAndDropsTheRest) {
  HeadlessHost host(HeadlessOptions{});
  Platform pc(host);
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(pc.keyboard.Type(std::string(1, static_cast<char>('a' + i)))) << i;
  }
  EXPECT_FALSE(pc.keyboard.Type("z"));
  EXPECT_EQ(pc.keyboard.Queued(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc.keyboard.PollKey(), std::string(1, 'a' + i));
  EXPECT_EQ(pc.keyboard.PollKey(), "");
  EXPECT_TRUE(pc.keyboard.Type("z"));
}

TEST(KeyboardTest, ThirdEmptyPollWithNothingChangingIsIdle) {
  HeadlessHost host(WithKeyAt(kKeyTime));
  Platform pc(host);
  EXPECT_EQ(pc.keyboard.PollKey(), "");
  EXPECT_EQ(pc.keyboard.PollKey(), "");
  EXPECT_LT(host.Now(), 0.001);
  // The host may now jump straight to the key.
  EXPECT_EQ(pc.keyboard.PollKey(), "k");
  EXPECT_DOUBLE_EQ(host.Now(), kKeyTime);
}

TEST(KeyboardTest, AKeyStartsTheCountAgain) {
  HeadlessOptions options = WithKeyAt(kKeyTime);
  options.keys.insert(options.keys.begin(), ScriptedKey{0, "x"});
  HeadlessHost host(options);
  Platform pc(host);
  EXPECT_EQ(pc.keyboard.PollKey(), "x");
  EXPECT_EQ(pc.keyboard.PollKey(), "");
  EXPECT_EQ(pc.keyboard.PollKey(), "");
  EXPECT_LT(host.Now(), 0.001);
  EXPECT_EQ(pc.keyboard.PollKey(), "k");
}

TEST(KeyboardTest, PollsBetweenPixelWritesAreNeverIdle) {
  HeadlessHost host(WithKeyAt(kKeyTime));
  Platform pc(host);
  pc.screen.SetScreenMode(ScreenMode::Graphics);
  // The calibration writes the same pixel with the same colour many times over.
  for (int i = 0; i < 1000; ++i) {
    pc.screen.SetPixel(0, 11, 0);
    ASSERT_EQ(pc.keyboard.PollKey(), "") << i;
  }
  EXPECT_NEAR(host.Now(), 1000 * HeadlessHost::kPollStep, 1e-9);
}

TEST(KeyboardTest, PollsBetweenTonesAreNeverIdle) {
  HeadlessHost host(WithKeyAt(kKeyTime));
  Platform pc(host);
  // A frame loop: a silent tone of a tenth of a tick, then one poll, many times over.
  for (int frame = 0; frame < 100; ++frame) {
    pc.speaker.PlayTone(0, 0.1f);
    ASSERT_EQ(pc.keyboard.PollKey(), "") << frame;
  }
  EXPECT_LT(host.Now(), 1.0);
}

}  // namespace
}  // namespace qm
