// Reads a title picture file up to the data of its first image: the screen descriptor, the
// colour table, the extensions passed over, the image descriptor. Bad files are refused here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qm {

// The picture stays open under this number from the header to the end of the decoding.
inline constexpr int kPictureFileNumber = 1;

struct TitlePictureHeader {
  bool HasGlobalColourTable = false;
  int16_t ColourCount = 2;           // 2 to 256; counts only with a global table
  std::string GlobalColourTable;     // 3 x ColourCount bytes, red, green, blue per entry
  uint8_t BackgroundIndex = 0;
  int16_t ImageLeft = 0;
  int16_t ImageTop = 0;
  int16_t ImageWidth = 0;
  int16_t ImageHeight = 0;
  bool Interlaced = false;
  uint8_t MinCodeSize = 0;           // as stored; the decoder takes 0 to 11
};

// Opens the picture (looking in the working directory, then in the host's data
// directories) and reads it up to the first data sub-block, where the file is left. An
// empty name is asked for; a name with no dot anywhere gets ".efx". A refused file prints
// its message and ends the program with status 1; a missing one is "File not found".
TitlePictureHeader ReadTitlePictureHeader(Platform& pc, std::string_view name);

// The next byte of the open picture file; 0 at and past its end.
uint8_t ReadPictureByte(Platform& pc);

}  // namespace qm
