// Typed text as the PC's keyboard would give it: ASCII as it stands, other characters
// turned into the code page 437 byte that draws them.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// One byte per key for UTF-8 text. Characters code page 437 has no place for, control
// characters and broken UTF-8 give no key.
std::string KeysFromText(std::string_view utf8);

}  // namespace qm
