// Reads a key script from its text or its file and turns each entry into a key at a time,
// refusing the first entry that is not one with what was wrong.
#include "platform/headless/scripted_keys.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <system_error>

#include "platform/kit/keys.h"
#include "platform/kit/quoted.h"
#include "platform/kit/whole_file.h"

namespace qm {
namespace {

// The whole of a regular file or a pipe, and never more than `limit` bytes of it: a
// device or an endless pipe would otherwise be read until the memory ran out.
std::optional<std::string> ReadKeyScriptFile(const std::string& path, size_t limit,
                                             std::string* error) {
  const WholeFileRead read =
      ReadBoundedFile(path, {.most = limit, .kinds = WholeFileLimits::Kinds::kFilesAndPipes});
  std::string why;
  using Problem = WholeFileRead::Problem;
  switch (read.problem) {
    case Problem::kNone:
      return read.bytes;
    case Problem::kDirectory:
      why = "is a directory";
      break;
    case Problem::kNotAFile:
    case Problem::kForeign:
      why = "is not a regular file or a pipe";
      break;
    case Problem::kTooLong:
      why = "is longer than " + std::to_string(limit) + " bytes";
      break;
    case Problem::kMissing:
    case Problem::kSystem:
      why = std::string("cannot be read: ") + std::strerror(read.error);
      break;
  }
  *error = "the key script " + Quoted(path) + " " + why;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptedKey>> ParseKeyScript(const std::string& script,
                                                       std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<ScriptedKey>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string text = script;
  if (!script.empty() && script[0] == '@') {
    std::string why;
    std::optional<std::string> read = ReadKeyScriptFile(script.substr(1), kMaxKeyScriptBytes, &why);
    if (!read) return fail(std::move(why));
    text = std::move(*read);
  }

  std::vector<ScriptedKey> keys;
  std::istringstream entries(text);
  std::string entry;
  while (entries >> entry) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0) {
      return fail("bad key entry " + Quoted(entry) + ": expected TIME:KEY");
    }
    double time = 0;
    const char* first = entry.data();
    const char* last = entry.data() + colon;
    auto [end, ec] = std::from_chars(first, last, time);
    if (ec != std::errc{} || end != last || !std::isfinite(time) || time < 0) {
      return fail("bad key entry " + Quoted(entry) + ": the time must be seconds from 0 on");
    }
    const std::string name = entry.substr(colon + 1);
    std::optional<std::string> key_text = KeyFromName(name);
    if (!key_text) return fail("bad key entry " + Quoted(entry) + ": unknown key " + Quoted(name));
    keys.push_back(ScriptedKey{time, std::move(*key_text)});
  }
  return keys;
}

}  // namespace qm
