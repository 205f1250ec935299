// The title picture's header reader: GIF's block structure as far as the first image,
// taken loosely where it costs nothing (no signature check) and strictly where the
// decoder could not follow (local colour tables).
#include "picture/title_picture_header.h"

#include <cstdio>
#include <string>

#include "platform/errors.h"

namespace qm {
namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageIntroducer = 0x2C;

bool IsMissing(const PlatformError& error) {
  return error.message == "File not found" || error.message == "Path not found";
}

// An installed game keeps its picture in a data directory; a copy beside the player
// wins. A name that is there but cannot be read is refused, not passed over; the replay's
// picture hash is taken by the same rule (platform/files.h).
void OpenPictureFile(Platform& pc, const std::string& name) {
  try {
    pc.files.OpenDataFile(name, kPictureFileNumber);
  } catch (const PlatformError& error) {
    if (!IsMissing(error)) throw;
    Fail(error.message, "LoadTitlePicture");
  }
}

// The window closes with the program, so the message goes to stderr as well.
[[noreturn]] void RefusePicture(Platform& pc, std::string_view message) {
  pc.screen.PrintText(message);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  EndProgram(pc, 1);
}

int16_t ReadPictureWord(Platform& pc) {
  const uint8_t low = ReadPictureByte(pc);
  const uint8_t high = ReadPictureByte(pc);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

void SkipSubBlocks(Platform& pc) {
  for (uint8_t size = ReadPictureByte(pc); size != 0; size = ReadPictureByte(pc)) {
    pc.files.ReadBytes(kPictureFileNumber, size);
  }
}

}  // namespace

uint8_t ReadPictureByte(Platform& pc) {
  return static_cast<uint8_t>(pc.files.ReadBytes(kPictureFileNumber, 1)[0]);
}

TitlePictureHeader ReadTitlePictureHeader(Platform& pc, std::string_view name) {
  std::string file_name(name);
  if (file_name.empty()) {
    file_name = ReadLine(pc, "efx file");
    if (file_name.empty()) EndProgram(pc, 0);
  }
  if (file_name.find('.') == std::string::npos) file_name += ".efx";
  OpenPictureFile(pc, file_name);

  TitlePictureHeader header;
  // Signature, version and the logical screen size mean nothing to a full-screen picture.
  pc.files.ReadBytes(kPictureFileNumber, 6);
  ReadPictureWord(pc);
  ReadPictureWord(pc);

  const uint8_t screen_packed = ReadPictureByte(pc);
  header.HasGlobalColourTable = (screen_packed & 0x80) != 0;
  header.ColourCount = static_cast<int16_t>(2 << (screen_packed & 7));
  header.BackgroundIndex = ReadPictureByte(pc);
  if (ReadPictureByte(pc) != 0) RefusePicture(pc, "Bad screen descriptor.");
  if (header.HasGlobalColourTable) {
    header.GlobalColourTable =
        pc.files.ReadBytes(kPictureFileNumber, 3 * static_cast<size_t>(header.ColourCount));
  }

  for (;;) {
    const uint8_t introducer = ReadPictureByte(pc);
    if (introducer == kImageIntroducer) break;
    if (introducer != kExtensionIntroducer) RefusePicture(pc, "Unknown extension type.");
    ReadPictureByte(pc);  // the label: every kind of extension is passed over alike
    SkipSubBlocks(pc);
  }

  header.ImageLeft = ReadPictureWord(pc);
  header.ImageTop = ReadPictureWord(pc);
  header.ImageWidth = ReadPictureWord(pc);
  header.ImageHeight = ReadPictureWord(pc);
  const uint8_t image_packed = ReadPictureByte(pc);
  if ((image_packed & 0x80) != 0) RefusePicture(pc, "Can't handle local colormaps.");
  header.Interlaced = (image_packed & 0x40) != 0;
  header.MinCodeSize = ReadPictureByte(pc);
  return header;
}

}  // namespace qm
