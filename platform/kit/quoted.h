// Outside text as a message may quote it: a bad argument, key script entry or option
// value, from the runner or the window game alike.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// In double quotes, bytes other than printable ASCII as \xNN, and cut after its first 40
// bytes, so that a bad 100 MB entry gives a message of one short line and no control
// code reaches the terminal.
std::string Quoted(std::string_view text);

}  // namespace qm
