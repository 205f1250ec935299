// A pad plugged into SDL's virtual joystick, as hardware would be: plugged in and out
// while the game runs, its buttons and stick typing the keys the game knows.
#include "platform/sdl/gamepad.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace qm {
namespace {

using Keys = std::vector<std::string>;

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }

  // Plugs in a virtual pad; its joystick, through which the test moves its controls.
  SDL_Joystick* PlugIn() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    Pump(0);
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  }
  Gamepads::Result Pump(double now) {
    SDL_PumpEvents();
    Gamepads::Result all;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      Gamepads::Result one = pads_.Handle(event, now);
      all.keys.insert(all.keys.end(), one.keys.begin(), one.keys.end());
      all.pause = all.pause || one.pause;
    }
    return all;
  }
  Gamepads::Result Press(SDL_Joystick* pad, SDL_GameControllerButton button, bool down,
                         double now) {
    SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0);
    return Pump(now);
  }

  Gamepads pads_;
};

TEST_F(GamepadTest, ButtonsTypeTheGamesKeys) {
  SDL_Joystick* pad = PlugIn();
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(pads_.Open(), 1u);
  struct Case {
    SDL_GameControllerButton button;
    Keys keys;
    bool pause;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {std::string(1, key::kEnter)}, false},
      {SDL_CONTROLLER_BUTTON_B, {std::string(1, key::kBackspace)}, false},
      {SDL_CONTROLLER_BUTTON_START, {}, true},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}, true},
      {SDL_CONTROLLER_BUTTON_X, {}, false},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"a"}, false},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {"d"}, false},
  };
  for (const Case& c : cases) {
    const Gamepads::Result down = Press(pad, c.button, true, 1);
    EXPECT_EQ(down.keys, c.keys) << c.button;
    EXPECT_EQ(down.pause, c.pause) << c.button;
    const Gamepads::Result up = Press(pad, c.button, false, 1);
    EXPECT_TRUE(up.keys.empty()) << c.button;
    EXPECT_FALSE(up.pause) << c.button;
  }
}

TEST_F(GamepadTest, AHeldDirectionRepeatsLikeAHeldKey) {
  SDL_Joystick* pad = PlugIn();
  EXPECT_EQ(Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 10).keys, Keys{"d"});
  EXPECT_EQ(pads_.NextRepeat(), 10 + Gamepads::kRepeatDelay);
  EXPECT_TRUE(pads_.Repeats(10.2).empty());
  EXPECT_EQ(pads_.Repeats(10.25), Keys{"d"});
  EXPECT_TRUE(pads_.Repeats(10.26).empty());
  EXPECT_EQ(pads_.Repeats(10.25 + Gamepads::kRepeatInterval), Keys{"d"});
  // A host that comes back late gets one key, not a burst.
  EXPECT_EQ(pads_.Repeats(20), Keys{"d"});
  EXPECT_TRUE(pads_.Repeats(20.01).empty());
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, 21);
  EXPECT_TRUE(pads_.Repeats(30).empty());
  EXPECT_EQ(pads_.NextRepeat(), std::numeric_limits<double>::infinity());
}

TEST_F(GamepadTest, TheLeftStickLeansLikeTheDpad) {
  SDL_Joystick* pad = PlugIn();
  auto lean = [&](int value, double now) {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(value));
    return Pump(now).keys;
  };
  EXPECT_TRUE(lean(8000, 1).empty());  // resting a little off the middle
  EXPECT_EQ(lean(-20000, 1), Keys{"a"});
  EXPECT_TRUE(lean(-32768, 1.1).empty());  // further the same way: still the one key
  EXPECT_TRUE(lean(-14000, 1.2).empty());  // between the two marks: still held
  EXPECT_EQ(pads_.Repeats(1.25), Keys{"a"});
  EXPECT_TRUE(lean(-5000, 1.3).empty());   // let go
  EXPECT_TRUE(pads_.Repeats(5).empty());
  EXPECT_EQ(lean(32767, 6), Keys{"d"});
  // The right stick is not the left.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  Pump(7);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  EXPECT_TRUE(Pump(7).keys.empty());
}

TEST_F(GamepadTest, PadsComeAndGoWhileTheGameRuns) {
  SDL_Joystick* first = PlugIn();
  ASSERT_EQ(pads_.Open(), 1u);
  const int second_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                     SDL_CONTROLLER_AXIS_MAX,
                                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  Pump(0);
  EXPECT_EQ(pads_.Open(), 2u);
  SDL_Joystick* second =
      SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(second_index));
  EXPECT_EQ(Press(second, SDL_CONTROLLER_BUTTON_A, true, 1).keys,
            Keys{std::string(1, key::kEnter)});
  // The first pad goes; the second plays on.
  Press(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 2);
  SDL_JoystickDetachVirtual(0);
  Pump(2);
  EXPECT_EQ(pads_.Open(), 1u);
  EXPECT_TRUE(pads_.Repeats(10).empty());  // a pad pulled out holds nothing
  EXPECT_EQ(Press(second, SDL_CONTROLLER_BUTTON_B, true, 3).keys,
            Keys{std::string(1, key::kBackspace)});
}

}  // namespace
}  // namespace qm
