// Key scripts: the keys a run types and when, "T:KEY T:KEY ..." on the command line or in
// a file or a pipe, read and checked before the run begins.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// Script times (keys, shots, `until`) run on through a pause, as the player's clock
// does; the program's time, Now() and the trace, stands still in one.
struct ScriptedKey {
  double time = 0;       // virtual seconds
  std::string key_text;  // as PollKey gives it; kPauseKeyText for the Pause key
};

// A key script is typed by hand or made by a script; 16 MiB is far past any of them.
inline constexpr size_t kMaxKeyScriptBytes = size_t{16} << 20;

// Parses a key script "T:KEY T:KEY ..." (KEY a printable character or a key name), or
// "@FILE" for the script in a regular file or a pipe of at most kMaxKeyScriptBytes.
// Gives nothing and sets `error` on a bad entry or a file that cannot be read.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(const std::string& script,
                                                       std::string* error);

}  // namespace qm
