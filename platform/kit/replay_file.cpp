// Writing and reading replay files, and the start conditions a replay is checked against
// before it is played. A file that is not a whole replay of ours is refused with one line
// saying why, however it came to be so: cut short, changed, foreign or far too large.
#include "platform/kit/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/file_service.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/kit/keys.h"
#include "platform/kit/whole_file.h"
#include "platform/number_text.h"

#ifndef QM_VERSION
#error "QM_VERSION must name the program's version"
#endif

namespace qm {
namespace {

// The two files the game reads, as it names them.
constexpr const char* kPictureFile = "Bricks.efx";
// The longest record a replay carries: ParseReplay refuses more, and StartHere reads no further
// than this.
constexpr size_t kRecordBytes = 25;
constexpr std::string_view kMagic = "quillenmarsh replay ";

// Filled from the right to a fixed 16 digits, so 255 gives 00000000000000ff. ParseReplay compares
// the check line as text, so the width and the lower case are part of the format.
std::string HexOf(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Capital letters are refused, so a byte has only the one spelling that HexBytes gives it.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// Empty text gives an empty string rather than nothing, so callers that need bytes must check the
// size themselves.
std::optional<std::string> BytesOfHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto high = HexDigit(text[i]);
    auto low = HexDigit(text[i + 1]);
    if (!high || !low) return std::nullopt;
    bytes += static_cast<char>(*high * 16 + *low);
  }
  return bytes;
}

// The shortest text that reads back as the same value. Written with printf and read with
// strtod, since the browser's library has no floating-point to_chars or from_chars.
template <typename T>
std::string Shortest(T value) {
  // 9 significant digits bring back any finite float and 17 any finite double. The limit also ends
  // the loop for a NaN, which never equals itself.
  constexpr int kMostDigits = std::is_same_v<T, float> ? 9 : 17;
  char text[64];
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    // A float is read back with strtof, as Number reads it, so the text found here is known to
    // give the same value when the replay is parsed.
    const T back = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text, nullptr))
                                            : static_cast<T>(std::strtod(text, nullptr));
    if (back == value || digits == kMostDigits) {
      // A whole score or poll time reads better without an exponent: 1200, not 1.2e+03.
      if (std::strchr(text, 'e') != nullptr && std::fabs(value) < 1e15 &&
          std::floor(value) == value) {
        // A whole number below 1e15 has at most 15 digits, so printing it in full loses nothing.
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
      }
      return text;
    }
  }
}

// One spelling for each value: no plus sign, no leading zeros, no spaces, no hex, no
// infinities; a decimal point and an exponent as Shortest writes them.
template <typename T>
std::optional<T> Number(std::string_view text) {
  // A leading zero may stand only alone or before a point: 0 and 0.5 pass, 007 does not.
  if (text.empty() || text.size() > 40 || text[0] == '+' ||
      (text.size() > 1 && text[0] == '0' && text[1] != '.')) {
    return std::nullopt;
  }
  if constexpr (std::is_floating_point_v<T>) {
    const bool signed_or_digit = text[0] == '-' || (text[0] >= '0' && text[0] <= '9');
    // strtod alone would also take leading spaces, "inf", "nan" and hex such as 0x10, so the
    // characters are limited first.
    if (!signed_or_digit || text.find_first_not_of("0123456789.e+-") != std::string_view::npos) {
      return std::nullopt;
    }
    // strtod needs a terminating zero, which a view into the middle of a line does not have.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be used up: in 1.5-2 strtod stops at the minus sign, and the text is
    // refused.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value)) {
      return std::nullopt;
    }
    if constexpr (std::is_same_v<T, float>) {
      // Read from the text again rather than narrowed from the double, to round once only. A value
      // such as 1e39 is finite as a double but not as a float, hence the second check.
      const float narrow = std::strtof(copy.c_str(), nullptr);
      if (!std::isfinite(narrow)) return std::nullopt;
      return narrow;
    } else {
      return value;
    }
  } else {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that does not fit, so the end is checked as
    // well. For unsigned types it takes no minus sign, so -1 is refused and does not wrap.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
  }
}

// Key texts by the runner's names where a name reads back as the same text.
std::string KeyWord(const std::string& key_text) {
  const std::string name = KeyName(key_text);
  if (KeyFromName(name) == key_text) return name;
  // A zero byte and a second byte, the form key::Extended builds, is written by its second byte: 0
  // and 72 give 0:72. Any other text without a usable name is spelled byte by byte, so 13 and 10
  // give #13#10.
  if (key_text.size() == 2 && key_text[0] == '\0') {
    return "0:" + std::to_string(static_cast<uint8_t>(key_text[1]));
  }
  std::string word;
  for (char c : key_text) word.append("#").append(std::to_string(static_cast<uint8_t>(c)));
  return word;
}

// Undoes KeyWord, trying names first, then the 0: form, then the # form. KeyWord's name test uses
// the same KeyFromName, so a change to the names changes both directions together.
std::optional<std::string> KeyOfWord(std::string_view word) {
  if (auto named = KeyFromName(word)) return named;
  if (word.size() > 2 && word.substr(0, 2) == "0:") {
    auto scan = Number<unsigned>(word.substr(2));
    if (!scan || *scan > 255) return std::nullopt;
    return key::Extended(static_cast<uint8_t>(*scan));
  }
  if (word.size() < 2 || word[0] != '#') return std::nullopt;
  std::string text;
  for (size_t at = 0; at < word.size();) {
    if (word[at] != '#') return std::nullopt;
    // The last byte has no # after it, so the search result is brought down to the word's end. In
    // #13#10 the first round reads 13 and moves to position 3, and the second reads 10 and moves
    // to 6, the end.
    const size_t next = std::min(word.find('#', at + 1), word.size());
    auto byte = Number<unsigned>(word.substr(at + 1, next - at - 1));
    if (!byte || *byte > 255) return std::nullopt;
    text += static_cast<char>(*byte);
    at = next;
  }
  if (text.empty() || text.size() > 2) return std::nullopt;
  return text;
}

// Splits at every single space and keeps empty words, so a doubled or trailing space changes the
// word count and gets the line refused. An empty line gives one empty word, so callers may use
// words[0] without a check.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at <= line.size()) {
    const size_t space = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

// Up to `limit` bytes of a regular file; nothing when there is no such file to read.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t limit) {
  return ReadBoundedFile(path, {.most = limit, .first_bytes_only = true}).bytes;
}

// The record's first bytes as the game would read them, through the host's own files;
// none where there is no file to read.
std::optional<std::string> RecordOf(Host& host) {
  FileService& files = host.Files();
  FileService::Opened opened;
  if (files.Open(kRecordFileName, FileService::OpenMode::kRead, opened) != FileStatus::kDone) {
    return std::nullopt;
  }
  std::string bytes;
  const bool read = files.ReadAt(opened.handle, 0, kRecordBytes, bytes) == FileStatus::kDone;
  files.Close(opened.handle);
  if (!read) return std::nullopt;
  return bytes;
}

// The picture the game would open, by the game's own rule, a block at a time to `take`;
// false when it would find none or could not read the one it found.
bool ReadPicture(Host& host, const std::function<void(std::string_view)>& take) {
  FileService& files = host.Files();
  FileService::Opened opened;
  if (OpenDataFile(files, DataFileCandidates(host, kPictureFile), opened, nullptr) !=
      FileStatus::kDone) {
    return false;
  }
  bool whole = false;
  std::string block;
  for (int64_t offset = 0;; offset += static_cast<int64_t>(block.size())) {
    if (files.ReadAt(opened.handle, offset, 64 * 1024, block) != FileStatus::kDone) break;
    if (block.empty()) {
      whole = true;
      break;
    }
    take(block);
  }
  files.Close(opened.handle);
  return whole;
}

std::optional<uint64_t> HashOfPicture(Host& host) {
  uint64_t hash = Fnv1a64("");
  if (!ReadPicture(host, [&hash](std::string_view block) { hash = Fnv1a64(block, hash); })) {
    return std::nullopt;
  }
  return hash;
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Writes the four head lines, the events, the end and the check in a fixed order. ParseReplay
// finds the head and the last two lines by position, so the two functions must change together.
std::string FormatReplay(const Replay& replay) {
  std::string text;
  text.append(kMagic).append(std::to_string(kReplayFormatVersion)).append("\n");
  text.append("program ").append(replay.start.program).append("\n");
  text.append("picture ")
      .append(replay.start.picture ? HexOf(*replay.start.picture) : "none")
      .append("\n");
  text.append("record ");
  // No record and a record of no bytes are different starts, and the hex of no bytes would leave
  // no word on the line, so each has a word of its own. The bytes "AB" are written as 4142.
  if (!replay.start.record) {
    text.append("none");
  } else if (replay.start.record->empty()) {
    text.append("empty");
  } else {
    text.append(HexBytes(*replay.start.record));
  }
  text.append("\n");
  for (const ReplayEvent& event : replay.events) {
    if (event.kind == ReplayEvent::Kind::kClock) {
      text.append("clock ").append(std::to_string(event.poll)).append(" ");
      text.append(Shortest(event.reading)).append("\n");
    } else {
      text.append("key ").append(std::to_string(event.poll)).append(" ");
      text.append(KeyWord(event.key_text)).append(" ").append(Shortest(event.time)).append("\n");
    }
  }
  const ReplayEnd& end = replay.end;
  text.append("end ").append(std::to_string(end.polls)).append(" ");
  text.append(std::to_string(end.steps)).append(" ").append(Shortest(end.time));
  if (end.status) {
    text.append(" ended ").append(std::to_string(*end.status));
  } else {
    text.append(" stopped");
  }
  text.append(" score ").append(Shortest(end.score)).append("\n");
  // Taken before the check line is added, so it covers everything up to and including the line
  // feed of the end line.
  const uint64_t check = Fnv1a64(text);
  text.append("check ").append(HexOf(check)).append("\n");
  return text;
}

std::optional<Replay> ParseReplay(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why, size_t line = 0) -> std::optional<Replay> {
    if (error) *error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
    return std::nullopt;
  };
  if (text.substr(0, kMagic.size()) != kMagic) return fail("not a Quillenmarsh replay");

  // One pass over the text: every line ends with a line feed, and where the last two
  // begin. No list of the lines is kept: a replay of millions of events costs their
  // events and no more.
  size_t line_count = 0;
  size_t last_start = 0;
  size_t end_start = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) {
      return fail("cut short in the middle of a line", line_count + 1);
    }
    end_start = last_start;
    last_start = at;
    ++line_count;
    at = feed + 1;
  }
  auto line_at = [&](size_t start) { return text.substr(start, text.find('\n', start) - start); };
  size_t next_start = 0;
  auto next_line = [&] {
    const std::string_view line = line_at(next_start);
    next_start += line.size() + 1;
    return line;
  };
  {
    const std::vector<std::string_view> head = Words(next_line());
    if (head.size() != 3) return fail("not a Quillenmarsh replay");
    auto version = Number<int>(head[2]);
    if (!version) return fail("not a Quillenmarsh replay");
    if (*version != kReplayFormatVersion) {
      return fail("replay format " + std::string(head[2]) + ", but this program plays format " +
                  std::to_string(kReplayFormatVersion));
    }
  }
  // The check comes last and covers everything before it, so a file cut short or changed
  // anywhere is told as such before its lines are looked at.
  const std::vector<std::string_view> last = Words(line_at(last_start));
  if (line_count < 6 || last.size() != 2 || last[0] != "check") {
    return fail("cut short: it does not end with its check line");
  }
  if (last[1] != HexOf(Fnv1a64(text.substr(0, last_start)))) {
    return fail("damaged: its check does not match what it holds");
  }

  Replay replay;
  // Lines 2 to 4, one after another.
  auto words_of = [&](std::string_view keyword,
                      size_t count) -> std::optional<std::vector<std::string_view>> {
    std::vector<std::string_view> words = Words(next_line());
    if (words.size() != count || words[0] != keyword) return std::nullopt;
    return words;
  };
  auto program = words_of("program", 2);
  if (!program || (*program)[1].empty()) return fail("expected \"program VERSION\"", 2);
  replay.start.program = std::string((*program)[1]);

  auto picture = words_of("picture", 2);
  if (!picture) return fail("expected \"picture HASH\"", 3);
  if ((*picture)[1] != "none") {
    auto hash = BytesOfHex((*picture)[1]);
    if (!hash || hash->size() != 8) return fail("the picture's hash is not 16 hex digits", 3);
    uint64_t value = 0;
    for (char b : *hash) value = value << 8 | static_cast<unsigned char>(b);
    replay.start.picture = value;
  }

  auto record = words_of("record", 2);
  if (!record) return fail("expected \"record HEXBYTES\"", 4);
  if ((*record)[1] == "empty") {
    replay.start.record = std::string();
  } else if ((*record)[1] != "none") {
    auto bytes = BytesOfHex((*record)[1]);
    if (!bytes || bytes->empty() || bytes->size() > kRecordBytes) {
      return fail("the record is not 1 to 25 bytes in hex", 4);
    }
    replay.start.record = std::move(*bytes);
  }

  uint64_t last_clock_poll = 0;
  uint64_t last_key_poll = 0;
  double last_key_time = 0;
  const size_t end_line = line_count - 2;
  replay.events.reserve(end_line - 4);
  for (size_t i = 4; i < end_line; ++i) {
    const std::vector<std::string_view> words = Words(next_line());
    ReplayEvent event;
    if (words[0] == "clock" && words.size() == 3) {
      auto poll = Number<uint64_t>(words[1]);
      auto reading = Number<float>(words[2]);
      if (!poll || !reading) return fail("expected \"clock POLL READING\"", i + 1);
      if (*poll < last_clock_poll) return fail("a clock reading out of order", i + 1);
      last_clock_poll = *poll;
      event.kind = ReplayEvent::Kind::kClock;
      event.poll = *poll;
      event.reading = *reading;
    } else if (words[0] == "key" && words.size() == 4) {
      auto poll = Number<uint64_t>(words[1]);
      auto key_text = KeyOfWord(words[2]);
      auto time = Number<double>(words[3]);
      // The Pause key never reaches the queue, and no key reads as no key.
      if (!poll || *poll == 0 || !key_text || key_text->empty() || !time || *time < 0) {
        return fail("expected \"key POLL NAME TIME\"", i + 1);
      }
      if (*poll < last_key_poll || *time < last_key_time) {
        return fail("a key out of order", i + 1);
      }
      last_key_poll = *poll;
      last_key_time = *time;
      event.kind = ReplayEvent::Kind::kKey;
      event.poll = *poll;
      event.key_text = std::move(*key_text);
      event.time = *time;
    } else {
      return fail("expected a clock or a key event", i + 1);
    }
    replay.events.push_back(std::move(event));
  }

  const std::vector<std::string_view> end = Words(line_at(end_start));
  const bool ended = end.size() == 8 && end[4] == "ended" && end[6] == "score";
  const bool stopped = end.size() == 7 && end[4] == "stopped" && end[5] == "score";
  if (end[0] != "end" || (!ended && !stopped)) {
    return fail("expected \"end POLLS STEPS TIME ended STATUS score SCORE\"", end_line + 1);
  }
  auto polls = Number<uint64_t>(end[1]);
  auto steps = Number<uint64_t>(end[2]);
  auto time = Number<double>(end[3]);
  auto score = Number<float>(end.back());
  if (!polls || !steps || !time || *time < last_key_time || !score || *steps < *polls ||
      last_clock_poll > *polls || last_key_poll > *polls + 1) {
    return fail("the end does not fit the events before it", end_line + 1);
  }
  if (*steps > kReplayStepsAtAnyTime &&
      static_cast<double>(*steps - kReplayStepsAtAnyTime) > kMostReplayStepsASecond * *time) {
    return fail("the end's " + std::string(end[2]) + " steps are more than its " +
                    std::string(end[3]) + " seconds can hold",
                end_line + 1);
  }
  replay.end.polls = *polls;
  replay.end.steps = *steps;
  replay.end.time = *time;
  replay.end.score = *score;
  if (ended) {
    auto status = Number<int>(end[5]);
    if (!status || *status < 0 || *status > 255) return fail("a bad exit status", end_line + 1);
    replay.end.status = *status;
  }
  return replay;
}

std::optional<std::string> ReadReplayBytes(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Anything the system opens is read, since a device that never ends, or anything not
  // ours, is told from its first bytes.
  const WholeFileRead read = ReadBoundedFile(
      path, {.most = kMaxReplayBytes, .kinds = WholeFileLimits::Kinds::kAnything,
             .begins_with = kMagic});
  using Problem = WholeFileRead::Problem;
  switch (read.problem) {
    case Problem::kNone:
      break;
    case Problem::kDirectory:
      return fail("a directory, not a replay");
    case Problem::kTooLong:
      return fail("larger than " + std::to_string(kMaxReplayBytes >> 20) +
                  " MiB, which no replay is");
    case Problem::kForeign:
    case Problem::kNotAFile:
      return fail("not a Quillenmarsh replay");
    case Problem::kMissing:
    case Problem::kSystem:
      return fail(std::strerror(read.error));
  }
  return *read.bytes;
}

std::optional<Replay> ReadReplayFile(const std::string& path, std::string* error) {
  std::optional<std::string> text = ReadReplayBytes(path, error);
  if (!text) return std::nullopt;
  // The text read a block at a time may hold twice its bytes; the events come beside it.
  text->shrink_to_fit();
  return ParseReplay(*text, error);
}

bool WriteReplayFile(const std::string& path, const Replay& replay, std::string* error) {
  return ReplaceFile(path, FormatReplay(replay), error);
}

ReplayStart StartHere(Host& host) {
  ReplayStart start = StartHereButTheRecord(host);
  start.record = RecordOf(host);
  return start;
}

ReplayStart StartHereButTheRecord(Host& host) {
  ReplayStart start;
  start.program = QM_VERSION;
  start.picture = HashOfPicture(host);
  return start;
}

// Gives the first difference found, the program before the picture, or nothing when both agree.
// The record is not compared here; PrepareReplayRecord deals with it.
std::optional<std::string> StartMismatch(const ReplayStart& recorded, const ReplayStart& here) {
  if (recorded.program != here.program) {
    return "recorded by Quillenmarsh " + recorded.program + ", but this is " + here.program;
  }
  if (recorded.picture != here.picture) {
    if (!recorded.picture) return "recorded with no title picture, but here there is one";
    if (!here.picture) return "recorded with a title picture, but here there is none";
    return "recorded with another title picture (" + HexOf(*recorded.picture) +
           ", here " + HexOf(*here.picture) + ")";
  }
  return std::nullopt;
}

bool PrepareReplayRecord(const std::string& directory, const ReplayStart& start,
                         std::string* error) {
  const std::string path = directory + "/" + kRecordFileName;
  struct stat info;
  const bool exists = ::lstat(path.c_str(), &info) == 0;
  if (!exists) {
    if (!start.record) return true;
    return ReplaceFile(path, *start.record, error);
  }
  const std::optional<std::string> kept = ReadRegularFile(path, kRecordBytes + 1);
  if (start.record && kept == start.record) return true;
  if (error) {
    *error = start.record ? path + " keeps another record than the replay began with"
                          : "the replay began with no " + std::string(kRecordFileName) +
                                ", but " + path + " is there";
  }
  return false;
}

std::string ReplayRecordLine(const ReplayStart& start) {
  if (!start.record || start.record->empty()) return "Played with no record kept";
  // The game's record: 15 bytes of name, then the score text, each padded with blanks.
  constexpr size_t kNameBytes = 15;
  const std::string_view bytes(*start.record);
  // A field as the player typed it, its padding gone; a byte that is not printable ASCII
  // shows as "?", since a host's line is no PC screen.
  const auto field = [](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::string out;
    for (const char c : text) out += c >= ' ' && c <= '~' ? c : '?';
    return out;
  };
  const std::string name = field(bytes.substr(0, std::min(bytes.size(), kNameBytes)));
  const std::string score = bytes.size() > kNameBytes ? field(bytes.substr(kNameBytes)) : "";
  const std::string whose = name.empty() ? "a record" : name + "'s record";
  const std::string of = score.empty() ? " with no score" : " of " + score;
  return "Played against " + whose + of + (name.empty() ? " and no name" : "");
}

std::optional<std::string> TitlePictureBytes(Host& host) {
  std::string bytes;
  if (!ReadPicture(host, [&bytes](std::string_view block) { bytes += block; })) {
    return std::nullopt;
  }
  return bytes;
}

std::string ReplayVerdict(bool reached, float score) {
  std::string score_text = NumberToText(score);
  if (!score_text.empty() && score_text[0] == ' ') score_text.erase(0, 1);
  return std::string(reached ? "reached" : "did not reach") + " the recorded end, final score " +
         score_text;
}

std::string ReplayEndLine(bool reached, float score) {
  return "replay: " + ReplayVerdict(reached, score);
}

}  // namespace qm
