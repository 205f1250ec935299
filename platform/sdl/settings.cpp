// The settings file through libinih. A value that cannot be read keeps its default and is
// named, never fatal: a settings file must not stop the game from starting.
#include "platform/sdl/settings.h"

#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/kit/whole_file.h"
#include "platform/kit/whole_number.h"
#include "platform/sdl/player_folders.h"

namespace qm {
namespace {

std::optional<bool> YesOrNo(std::string_view text) {
  if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return false;
  return std::nullopt;
}

// Where a comment after a value begins: a # or ; at the start of the value or after a
// space, as a comment at the start of a line is written ("volume = 70   # 0 to 100").
size_t CommentStart(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    if ((value[i] == '#' || value[i] == ';') && (i == 0 || value[i - 1] == ' ' ||
                                                 value[i - 1] == '\t')) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view WithoutComment(std::string_view value) {
  return TrimmedEnd(value.substr(0, CommentStart(value)));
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
        return Take(s.window_width, WholeNumberIn(value, 1, kFarthest), section, name, value,
                    "a width in pixels");
      }
      if (name == "height") {
        return Take(s.window_height, WholeNumberIn(value, 1, kFarthest), section, name, value,
                    "a height in pixels");
      }
      if (name == "x" || name == "y") {
        std::optional<int>& at = name == "x" ? s.window_x : s.window_y;
        if (const std::optional<int> n = WholeNumberIn(value, -kFarthest, kFarthest)) {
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
        return Take(s.volume, WholeNumberIn(value, 0, 100), section, name, value, "0 to 100");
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
  static_cast<Reading*>(user)->Set(section, name, WithoutComment(value));
  // Every value is taken or named; only lines libinih cannot read count as damage.
  return 1;
}

}  // namespace

Settings ParseSettings(std::string_view text, std::vector<std::string>* problems) {
  Reading reading{Settings{}, problems};
  // libinih wants a string that ends in a zero byte, which a string_view does not promise.
  const std::string copy(text);
  // A zero byte would end the text early for libinih and drop the rest without a word, so such a
  // file is refused whole.
  if (copy.find('\0') != std::string::npos) {
    problems->push_back("the file is not text");
    return reading.settings;
  }
  // The result is the number of the first line libinih could not read, so several damaged lines
  // give one problem, and it comes after those that Set reported on the way.
  const int damaged = ini_parse_string(copy.c_str(), &OnValue, &reading);
  if (damaged > 0) {
    problems->push_back("line " + std::to_string(damaged) + " cannot be read");
  }
  return reading.settings;
}

namespace {

// One line the game writes: its section, its name and its value as the game writes it.
struct Entry {
  std::string_view section;
  std::string_view name;
  std::string value;
};

const char* TrueOrFalse(bool b) { return b ? "true" : "false"; }

// The lines for `s` in the order the game writes them; a size or a place not set has none.
std::vector<Entry> Entries(const Settings& s) {
  std::vector<Entry> entries;
  if (s.window_width > 0 && s.window_height > 0) {
    entries.push_back({"window", "width", std::to_string(s.window_width)});
    entries.push_back({"window", "height", std::to_string(s.window_height)});
  }
  if (s.window_x && s.window_y) {
    entries.push_back({"window", "x", std::to_string(*s.window_x)});
    entries.push_back({"window", "y", std::to_string(*s.window_y)});
  }
  entries.push_back({"window", "fullscreen", TrueOrFalse(s.full_screen)});
  entries.push_back({"window", "scaling", std::string(NameOf(s.scaling))});
  entries.push_back({"window", "pause_on_focus_loss", TrueOrFalse(s.pause_on_focus_loss)});
  entries.push_back({"sound", "volume", std::to_string(s.volume)});
  entries.push_back({"sound", "mute", TrueOrFalse(s.muted)});
  entries.push_back({"screenshots", "folder", s.screenshot_folder});
  return entries;
}

const Entry* Find(const std::vector<Entry>& entries, std::string_view section,
                  std::string_view name) {
  for (const Entry& e : entries) {
    if (e.section == section && e.name == name) return &e;
  }
  return nullptr;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return TrimmedEnd(text);
}

std::string EntryLine(const Entry& e) {
  return std::string(e.name) + " =" + (e.value.empty() ? "" : " ") + e.value;
}

// `line` with its value replaced by `value`, and the comment after it, if any, kept.
std::string WithValue(std::string_view line, size_t equals, const std::string& value) {
  std::string_view rest = line.substr(equals + 1);
  const size_t comment = CommentStart(Trimmed(rest));
  std::string_view tail;
  if (comment != std::string_view::npos) {
    const size_t at = rest.find_first_not_of(" \t") + comment;
    // The spaces before the comment stay, so that comments lined up stay lined up.
    size_t spaces = at;
    while (spaces > 0 && (rest[spaces - 1] == ' ' || rest[spaces - 1] == '\t')) --spaces;
    tail = rest.substr(at == spaces && !value.empty() ? at : spaces);
    if (at == spaces && !value.empty()) {
      return std::string(line.substr(0, equals + 1)) + " " + value + " " + std::string(tail);
    }
  }
  return std::string(line.substr(0, equals + 1)) + (value.empty() ? "" : " ") + value +
         std::string(tail);
}

}  // namespace

std::string SettingsText(const Settings& s) {
  std::string text =
      "# Quillenmarsh's settings, written by the game when something changes in its\n"
      "# window. Options on the command line win over them.\n";
  std::string_view section;
  for (const Entry& e : Entries(s)) {
    if (e.section != section) {
      section = e.section;
      text += "\n[" + std::string(section) + "]\n";
      if (section == "screenshots") {
        text += "# Empty: the game's working directory, where the best score is kept.\n";
      }
    }
    text += EntryLine(e) + "\n";
  }
  return text;
}

std::string UpdateSettingsText(std::string_view text, const Settings& before,
                               const Settings& after) {
  if (Trimmed(text).empty()) return SettingsText(after);
  const std::vector<Entry> old_entries = Entries(before);
  const std::vector<Entry> new_entries = Entries(after);
  auto changed = [&](std::string_view section, std::string_view name) {
    const Entry* was = Find(old_entries, section, name);
    const Entry* is = Find(new_entries, section, name);
    if (was == nullptr || is == nullptr) return was != is;
    return was->value != is->value;
  };
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Where each section's last value stands, for a value the file did not have.
  std::vector<std::pair<std::string, size_t>> section_ends;
  std::vector<std::pair<std::string, std::string>> present;
  std::string section;
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    const std::string_view bare = Trimmed(line);
    if (!bare.empty() && bare.front() == '[' && bare.find(']') != std::string_view::npos) {
      section = std::string(Trimmed(bare.substr(1, bare.find(']') - 1)));
      kept.push_back(line);
      section_ends.emplace_back(section, kept.size());
      continue;
    }
    const size_t equals = line.find('=');
    const bool is_value = !bare.empty() && bare.front() != '#' && bare.front() != ';' &&
                          equals != std::string::npos;
    if (is_value) {
      const std::string name(Trimmed(std::string_view(line).substr(0, equals)));
      if (changed(section, name)) {
        const Entry* is = Find(new_entries, section, name);
        if (is == nullptr) continue;  // a value the settings no longer have
        kept.push_back(WithValue(line, equals, is->value));
      } else {
        kept.push_back(line);
      }
      present.emplace_back(section, name);
    } else {
      kept.push_back(line);
    }
    if (is_value && !section_ends.empty() && section_ends.back().first == section) {
      section_ends.back().second = kept.size();
    }
  }
  // The values the file did not have go at the end of their section, or in a section of
  // their own at the end.
  for (const Entry& e : new_entries) {
    const bool there = std::find(present.begin(), present.end(),
                                 std::pair<std::string, std::string>(e.section, e.name)) !=
                       present.end();
    if (there || !changed(e.section, e.name)) continue;
    auto in = std::find_if(section_ends.begin(), section_ends.end(),
                           [&](const auto& end) { return end.first == e.section; });
    if (in == section_ends.end()) {
      if (!kept.empty() && !Trimmed(kept.back()).empty()) kept.emplace_back();
      kept.push_back("[" + std::string(e.section) + "]");
      section_ends.emplace_back(std::string(e.section), kept.size());
      in = section_ends.end() - 1;
    }
    const size_t at = in->second;
    kept.insert(kept.begin() + static_cast<ptrdiff_t>(at), EntryLine(e));
    for (auto& end : section_ends) {
      if (end.second >= at) ++end.second;
    }
  }
  std::string updated;
  for (size_t i = 0; i < kept.size(); ++i) {
    updated += kept[i];
    if (i + 1 < kept.size() || (!text.empty() && text.back() == '\n')) updated += '\n';
  }
  return updated;
}

namespace {

// Far more than the game ever writes; anything larger is not its settings.
constexpr size_t kLargestSettings = 64 * 1024;

// The settings file as the game finds it: the file its name stands for (a link of the
// player's own is followed), what it holds, and whether the game may write it.
struct FoundFile {
  std::string target;     // the file itself; empty when not to be written
  std::string text;       // what it holds; empty when missing
  std::string not_read;   // why it could not be read whole, for the reader
  std::string not_kept;   // why the game leaves it alone, for the writer
};

// A file the player made read-only is theirs to keep so, whoever the game runs as.
bool MayWrite(const std::string& file) {
  struct stat info{};
  return ::stat(file.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
         ::access(file.c_str(), W_OK) == 0;
}

FoundFile FindSettingsFile(const std::string& path) {
  FoundFile found;
  struct stat link{};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) {
      found.target = path;
    } else {
      found.not_read = std::string("cannot read it: ") + std::strerror(errno);
      found.not_kept = found.not_read;
    }
    return found;
  }
  found.target = path;
  if (S_ISLNK(link.st_mode)) {
    // As with the record: only the player's own link is followed.
    if (link.st_uid != ::geteuid()) {
      found.not_read = "it is a link of another user's, not followed";
      found.not_kept = found.not_read;
      found.target.clear();
      return found;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
      found.not_kept = "it is a link to nothing, and no file is made through a link";
      found.target.clear();
      return found;
    }
    found.target = real;
    std::free(real);
  }
  WholeFileLimits limits;
  limits.most = kLargestSettings;
  WholeFileRead read = ReadBoundedFile(found.target, limits);
  using Problem = WholeFileRead::Problem;
  switch (read.problem) {
    case Problem::kNone:
      found.text = std::move(*read.bytes);
      break;
    case Problem::kMissing:
      break;
    case Problem::kDirectory:
    case Problem::kNotAFile:
    case Problem::kForeign:
      found.not_read = "it is not a file";
      break;
    case Problem::kTooLong:
      found.not_read = "it is too large to be the game's";
      break;
    case Problem::kSystem:
      found.not_read = std::string("cannot read it: ") + std::strerror(read.error);
      break;
  }
  if (found.not_read.empty() && found.text.find('\0') != std::string::npos) {
    found.not_read = "the file is not text";
  }
  if (!found.not_read.empty()) {
    found.not_kept = "it could not be read whole (" + found.not_read + ")";
    found.target.clear();
  } else if (read.problem == Problem::kNone && !MayWrite(found.target)) {
    found.not_kept = "it is read-only";
    found.target.clear();
  }
  return found;
}

}  // namespace

Settings ReadSettings(const std::string& path, std::vector<std::string>* problems) {
  const FoundFile found = FindSettingsFile(path);
  if (!found.not_read.empty()) {
    problems->push_back(found.not_read);
    return Settings{};
  }
  return ParseSettings(found.text, problems);
}

bool WriteSettings(const std::string& path, const Settings& settings, std::string* error) {
  const FoundFile found = FindSettingsFile(path);
  if (found.target.empty()) {
    *error = "cannot write " + path + ": " + found.not_kept + ", so it is left as it is";
    return false;
  }
  const std::string folder = std::filesystem::path(found.target).parent_path().string();
  if (!folder.empty() && !MakeFolder(folder, error)) return false;
  std::vector<std::string> ignored;
  const Settings before = ParseSettings(found.text, &ignored);
  const std::string text = UpdateSettingsText(found.text, before, settings);
  if (text == found.text) return true;
  return ReplaceFile(found.target, text, error);
}

}  // namespace qm
