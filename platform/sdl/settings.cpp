// The settings file through libinih. A value that cannot be read keeps its default and is
// named, never fatal: a settings file must not stop the game from starting.
#include "platform/sdl/settings.h"

#include <ini.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/kit/whole_file.h"
#include "platform/sdl/player_folders.h"

namespace qm {
namespace {

std::optional<int> Number(std::string_view text, int lowest, int highest) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < lowest || n > highest) {
    return std::nullopt;
  }
  return n;
}

std::optional<bool> YesOrNo(std::string_view text) {
  if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return false;
  return std::nullopt;
}

struct Reading {
  Settings settings;
  std::vector<std::string>* problems;

  // Sets `field` from `value` when it reads, else says why not.
  template <typename T>
  void Take(T& field, const std::optional<T>& value, std::string_view section,
            std::string_view name, std::string_view text, std::string_view wants) {
    if (value) {
      field = *value;
    } else {
      Fail(section, name, text, wants);
    }
  }

  void Set(std::string_view section, std::string_view name, std::string_view value) {
    Settings& s = settings;
    constexpr int kFarthest = 1 << 20;
    if (section == "window") {
      if (name == "width") {
        return Take(s.window_width, Number(value, 1, kFarthest), section, name, value,
                    "a width in pixels");
      }
      if (name == "height") {
        return Take(s.window_height, Number(value, 1, kFarthest), section, name, value,
                    "a height in pixels");
      }
      if (name == "x" || name == "y") {
        std::optional<int>& at = name == "x" ? s.window_x : s.window_y;
        if (const std::optional<int> n = Number(value, -kFarthest, kFarthest)) {
          at = n;
        } else {
          Fail(section, name, value, "a place in pixels");
        }
        return;
      }
      if (name == "fullscreen") {
        return Take(s.full_screen, YesOrNo(value), section, name, value, "true or false");
      }
      if (name == "scaling") {
        return Take(s.scaling, ScalingModeNamed(value), section, name, value,
                    "sharp, nearest or integer");
      }
      if (name == "pause_on_focus_loss") {
        return Take(s.pause_on_focus_loss, YesOrNo(value), section, name, value,
                    "true or false");
      }
    } else if (section == "sound") {
      if (name == "volume") {
        return Take(s.volume, Number(value, 0, 100), section, name, value, "0 to 100");
      }
      if (name == "mute") {
        return Take(s.muted, YesOrNo(value), section, name, value, "true or false");
      }
    } else if (section == "screenshots") {
      if (name == "folder") {
        s.screenshot_folder = value;
        return;
      }
    }
    problems->push_back("unknown setting " + std::string(name) + " in [" +
                        std::string(section) + "]");
  }

  void Fail(std::string_view section, std::string_view name, std::string_view text,
            std::string_view wants) {
    problems->push_back("[" + std::string(section) + "] " + std::string(name) + " wants " +
                        std::string(wants) + ", not \"" + std::string(text) + "\"");
  }
};

int OnValue(void* user, const char* section, const char* name, const char* value) {
  static_cast<Reading*>(user)->Set(section, name, value);
  // Every value is taken or named; only lines libinih cannot read count as damage.
  return 1;
}

}  // namespace

Settings ParseSettings(std::string_view text, std::vector<std::string>* problems) {
  Reading reading{Settings{}, problems};
  const std::string copy(text);
  if (copy.find('\0') != std::string::npos) {
    problems->push_back("the file is not text");
    return reading.settings;
  }
  const int damaged = ini_parse_string(copy.c_str(), &OnValue, &reading);
  if (damaged > 0) {
    problems->push_back("line " + std::to_string(damaged) + " cannot be read");
  }
  return reading.settings;
}

std::string SettingsText(const Settings& s) {
  std::ostringstream text;
  text << "# Quillenmarsh's settings, written by the game when something changes in its\n"
          "# window. Options on the command line win over them.\n"
          "\n[window]\n";
  if (s.window_width > 0 && s.window_height > 0) {
    text << "width = " << s.window_width << "\nheight = " << s.window_height << "\n";
  }
  if (s.window_x && s.window_y) {
    text << "x = " << *s.window_x << "\ny = " << *s.window_y << "\n";
  }
  text << "fullscreen = " << (s.full_screen ? "true" : "false") << "\n"
       << "scaling = " << NameOf(s.scaling) << "\n"
       << "pause_on_focus_loss = " << (s.pause_on_focus_loss ? "true" : "false") << "\n"
       << "\n[sound]\n"
       << "volume = " << s.volume << "\n"
       << "mute = " << (s.muted ? "true" : "false") << "\n"
       << "\n[screenshots]\n"
       << "# Empty: the game's working directory, where the best score is kept.\n"
       << "folder =" << (s.screenshot_folder.empty() ? "" : " ") << s.screenshot_folder
       << "\n";
  return text.str();
}

Settings ReadSettings(const std::string& path, std::vector<std::string>* problems) {
  // Far more than the game ever writes; anything larger is not its settings.
  constexpr size_t kLargest = 64 * 1024;
  const WholeFileRead read = ReadBoundedFile(path, {.most = kLargest});
  using Problem = WholeFileRead::Problem;
  switch (read.problem) {
    case Problem::kNone:
      return ParseSettings(*read.bytes, problems);
    case Problem::kMissing:
      break;
    case Problem::kDirectory:
    case Problem::kNotAFile:
    case Problem::kForeign:
      problems->push_back("it is not a file");
      break;
    case Problem::kTooLong:
      problems->push_back("it is too large to be the game's");
      break;
    case Problem::kSystem:
      problems->push_back(std::string("cannot read it: ") + std::strerror(read.error));
      break;
  }
  return Settings{};
}

bool WriteSettings(const std::string& path, const Settings& settings, std::string* error) {
  const std::filesystem::path file(path);
  const std::string folder = file.parent_path().string();
  if (!folder.empty() && !MakeFolder(folder, error)) return false;
  return ReplaceFile(path, SettingsText(settings), error);
}

}  // namespace qm
