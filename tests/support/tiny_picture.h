// The smallest title picture, for tests that need one in the game's directory and look
// at what comes after it.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace qm {

// Our own: a 320x200 GIF whose colour 1 is white, with one white pixel in the bottom
// right corner.
inline constexpr unsigned char kTinyPicture[] = {
    'G',  'I',  'F',  '8',  '7',  'a',  0x40, 0x01, 0xC8, 0x00, 0x80, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x3F, 0x01, 0xC7, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B,
};

// False when the file cannot be written.
inline bool WriteTinyPicture(const std::string& path) {
  return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(kTinyPicture),
                                               sizeof kTinyPicture));
}

}  // namespace qm
