// Whether a pad could be plugged in, from a system's input devices and their records laid
// out in a folder as sysfs and the device manager lay them out; and the watch that looks
// again every few seconds until one could be.
#include "platform/sdl/pad_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace qm {
namespace {

struct Device {
  const char* name;          // in the input devices' folder
  const char* number;        // its dev file, "13:64"; none for a jsN or an inputN
  const char* record;        // its record, none when the manager has not made one
};

// A system of `devices`; `manager` says whether it keeps records at all.
struct System {
  TempDir dir{"qm-pads"};
  std::string input = dir.File("class/input");
  std::string records = dir.File("udev/data");

  System(std::initializer_list<Device> devices, bool manager) {
    std::filesystem::create_directories(input);
    if (manager) std::filesystem::create_directories(records);
    for (const Device& d : devices) {
      const std::string folder = input + "/" + d.name;
      std::filesystem::create_directories(folder);
      if (d.number != nullptr) {
        EXPECT_TRUE(WriteWholeFile(folder + "/dev", std::string(d.number) + "\n"));
      }
      if (d.record != nullptr && d.number != nullptr) {
        EXPECT_TRUE(WriteWholeFile(records + "/c" + d.number, d.record));
      }
    }
  }
};

constexpr const char* kKeyboard = "I:1234\nE:ID_INPUT=1\nE:ID_INPUT_KEY=1\nE:ID_INPUT_KEYBOARD=1\n";
constexpr const char* kMouse = "I:1234\nE:ID_INPUT=1\nE:ID_INPUT_MOUSE=1\nG:seat\n";
constexpr const char* kPad = "I:99\nE:ID_INPUT=1\nE:ID_INPUT_JOYSTICK=1\nG:uaccess\n";
// Another property that merely begins like it.
constexpr const char* kNotAPad = "E:ID_INPUT=1\nE:ID_INPUT_JOYSTICK=10\nE:ID_INPUT_TOUCHPAD=1\n";

TEST(PadWatchTest, APadCouldBePresentWhenTheSystemListsOne) {
  struct Case {
    const char* what;
    std::initializer_list<Device> devices;
    bool manager;
    bool could;
  };
  const Case cases[] = {
      {"no input devices", {}, true, false},
      {"a keyboard and a mouse",
       {{"input3", nullptr, nullptr}, {"event3", "13:67", kKeyboard},
        {"mouse0", nullptr, nullptr}, {"event4", "13:68", kMouse}},
       true, false},
      {"a touchpad", {{"event5", "13:69", kNotAPad}}, true, false},
      {"a keyboard and a pad",
       {{"event3", "13:67", kKeyboard}, {"event7", "13:71", kPad}}, true, true},
      {"the kernel's joystick interface", {{"js0", nullptr, nullptr}}, true, true},
      {"a device not yet recorded", {{"event3", "13:67", kKeyboard}, {"event9", "13:73", nullptr}},
       true, true},
      {"no device manager: SDL looks itself", {{"event3", "13:67", nullptr}}, false, true},
  };
  for (const Case& c : cases) {
    System system(c.devices, c.manager);
    EXPECT_EQ(PadCouldBePresent(system.input, system.records), c.could) << c.what;
  }
  EXPECT_FALSE(PadCouldBePresent("/nonexistent/class/input", "/nonexistent/udev"))
      << "no input devices' folder (a container)";
}

// A pad plugged in later is found at the next look, and once found it is not looked for
// again: SDL's layer keeps track of pads from then on.
TEST(PadWatchTest, LooksEveryFewSecondsUntilAPadCouldBePresent) {
  System system({{"event3", "13:67", kKeyboard}}, true);
  PadWatch watch(system.input, system.records);
  EXPECT_FALSE(watch.PadArrived(10.0));
  EXPECT_DOUBLE_EQ(watch.NextLook(), 10.0 + PadWatch::kLookInterval);

  EXPECT_TRUE(WriteWholeFile(system.records + "/c13:71", kPad));
  std::filesystem::create_directories(system.input + "/event7");
  EXPECT_TRUE(WriteWholeFile(system.input + "/event7/dev", "13:71\n"));
  EXPECT_FALSE(watch.PadArrived(12.9)) << "looked before its time";
  EXPECT_TRUE(watch.PadArrived(13.0));
  EXPECT_EQ(watch.NextLook(), std::numeric_limits<double>::infinity());
  EXPECT_FALSE(watch.PadArrived(100.0)) << "a layer started twice";
}

}  // namespace
}  // namespace qm
