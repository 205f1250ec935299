// The independent side of the moving picture's tests: giflib's DGifSlurp reads the whole
// file, and the frames are laid over one another here as the GIF89a rules say.
#include "tests/support/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {

// Brings indexed shots and decoded GIF frames to the same packed 8-bit RGB, three bytes a pixel,
// so that the two can be compared directly. ToRgb converts the 256 palette entries once and then
// only copies triples. ReadGifFrames carries one canvas through its loop: the previous frame's
// disposal is applied first, then the new frame is painted on what remains, and the callback sees
// the result. A fault in a later frame returns nothing, although the callback has already seen the
// earlier ones.
RgbPicture ToRgb(const FrameImage& image) {
  std::array<std::array<uint8_t, 3>, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6 c = image.palette[i];
    colours[i] = {To8Bit(c.r), To8Bit(c.g), To8Bit(c.b)};
  }
  RgbPicture rgb(image.pixels.size() * 3);
  uint8_t* out = rgb.data();
  for (uint8_t index : image.pixels) {
    std::memcpy(out, colours[index].data(), 3);
    out += 3;
  }
  return rgb;
}

std::optional<std::vector<GifFrame>> ReadGifFrames(
    const std::string& path, const std::function<void(const GifFrame&, const RgbPicture&)>& see,
    std::string* error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    *error = path + ": " + GifErrorString(code);
    return std::nullopt;
  }
  // Closes the decoder on each return below; the messages that read gif->Error are built before
  // that happens.
  struct Closer {
    GifFileType* gif;
    ~Closer() { DGifCloseFile(gif, nullptr); }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK) {
    *error = path + ": " + GifErrorString(gif->Error);
    return std::nullopt;
  }
  if (gif->SWidth != kScreenWidth || gif->SHeight != kScreenHeight) {
    *error = path + ": not 320x200";
    return std::nullopt;
  }
  std::vector<GifFrame> frames;
  // Before the first frame the picture is the background; this game's frames cover it all.
  RgbPicture picture(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  RgbPicture before_frame;
  // Running sum of the delays: delays of 5, 7 and 5 give starts of 0, 5 and 12.
  int64_t start = 0;
  // Matches no DISPOSE_ value, so the first frame finds the canvas untouched.
  int previous_disposal = -1;
  GifFrame previous;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.local_colours = image.ImageDesc.ColorMap != nullptr;
    GraphicsControlBlock control{};
    // The zeroed struct would make index 0 transparent; this value is negative, so without a
    // control block no pixel index can match it.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    frame.start = start;
    start += frame.delay;
    // The loops below index the canvas unchecked, so the whole rectangle must fit: left 300 with
    // width 20 passes, width 21 does not.
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > kScreenWidth ||
        frame.top + frame.height > kScreenHeight) {
      *error = path + ": frame " + std::to_string(i) + " lies outside the picture";
      return std::nullopt;
    }
    // What the frame before leaves under this one.
    if (previous_disposal == DISPOSE_BACKGROUND) {
      for (int y = previous.top; y < previous.top + previous.height; ++y) {
        std::fill_n(&picture[(static_cast<size_t>(y) * kScreenWidth + previous.left) * 3],
                    previous.width * 3, 0);
      }
    } else if (previous_disposal == DISPOSE_PREVIOUS) {
      picture = before_frame;
    }
    // Taken after the earlier disposal and before painting, so that restoring it removes this
    // frame alone.
    if (frame.disposal == DISPOSE_PREVIOUS) before_frame = picture;
    const ColorMapObject* map = frame.local_colours ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr) {
      *error = path + ": frame " + std::to_string(i) + " has no colours";
      return std::nullopt;
    }
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * frame.width + x];
        // Tested before the range check, so a transparent index may lie past the colour table.
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) {
          *error = path + ": frame " + std::to_string(i) + " has a colour past its table";
          return std::nullopt;
        }
        uint8_t* rgb =
            &picture[(static_cast<size_t>(frame.top + y) * kScreenWidth + frame.left + x) * 3];
        rgb[0] = map->Colors[index].Red;
        rgb[1] = map->Colors[index].Green;
        rgb[2] = map->Colors[index].Blue;
      }
    }
    // The next frame changes this same canvas, so a callback that wants to keep the picture must
    // copy it.
    see(frame, picture);
    frames.push_back(frame);
    previous = frame;
    previous_disposal = frame.disposal;
  }
  return frames;
}

}  // namespace qm
