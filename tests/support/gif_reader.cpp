// The independent side of the moving picture's tests: giflib's DGifSlurp reads the whole
// file, and the frames are laid over one another here as the GIF89a rules say.
#include "tests/support/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {

// Brings a shot and a decoded GIF to one form, rows of 8-bit RGB triples at the movie's size, so
// that the two can be compared byte for byte. One function enlarges a shot through its palette.
// The other has giflib load the file, then paints each frame onto a single running picture, first
// undoing the frame before as its disposal asks, and passes the result to the callback.
RgbPicture MovieRgb(const FrameImage& image) {
  std::array<std::array<uint8_t, 3>, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb6 c = image.palette[i];
    colours[i] = {To8Bit(c.r), To8Bit(c.g), To8Bit(c.b)};
  }
  const bool text = image.width == 360 && image.height == 400;
  // Both layouts fill the movie exactly: 360*3 by 400*2 for text, and 320*3 + 2*60 by 200*4 for
  // graphics, which is assumed for every other size.
  const int wide = 3, tall = text ? 2 : 4, border = text ? 0 : 60;
  RgbPicture rgb(static_cast<size_t>(kGifWidth) * kGifHeight * 3);
  for (int y = 0; y < kGifHeight; ++y) {
    for (int x = 0; x < kGifWidth; ++x) {
      const bool inside = x >= border && x < kGifWidth - border;
      // In graphics, x = 63, y = 7 reads image pixel (1, 1), and the last inside column, 1019,
      // reads 319.
      const uint8_t index = inside ? image.At((x - border) / wide, y / tall) : 0;
      std::memcpy(&rgb[(static_cast<size_t>(y) * kGifWidth + static_cast<size_t>(x)) * 3],
                  colours[index].data(), 3);
    }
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
  // Closes the file on every return below, so nothing in gif may be used after the function ends.
  struct Closer {
    GifFileType* gif;
    ~Closer() { DGifCloseFile(gif, nullptr); }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK) {
    *error = path + ": " + GifErrorString(gif->Error);
    return std::nullopt;
  }
  if (gif->SWidth != kGifWidth || gif->SHeight != kGifHeight) {
    *error = path + ": not 1080x800";
    return std::nullopt;
  }
  std::vector<GifFrame> frames;
  // Before the first frame the picture is the background; this game's frames cover it all.
  RgbPicture picture(static_cast<size_t>(kGifWidth) * kGifHeight * 3, 0);
  RgbPicture before_frame;
  int64_t start = 0;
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
    // Stays in force when the frame has no control block; being negative, it matches no raster
    // byte, so every pixel is drawn.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    frame.start = start;
    // Delays of 5, 5 and 10 give starts of 0, 5 and 10.
    start += frame.delay;
    // Must come before any drawing: the writes below index the picture unchecked, and so does the
    // clearing of this frame's area on the next turn.
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > kGifWidth ||
        frame.top + frame.height > kGifHeight) {
      *error = path + ": frame " + std::to_string(i) + " lies outside the picture";
      return std::nullopt;
    }
    // What the frame before leaves under this one.
    if (previous_disposal == DISPOSE_BACKGROUND) {
      for (int y = previous.top; y < previous.top + previous.height; ++y) {
        std::fill_n(&picture[(static_cast<size_t>(y) * kGifWidth + previous.left) * 3],
                    previous.width * 3, 0);
      }
    } else if (previous_disposal == DISPOSE_PREVIOUS) {
      picture = before_frame;
    }
    // Taken after the previous frame's disposal and before this one's pixels, so it holds exactly
    // what must come back.
    if (frame.disposal == DISPOSE_PREVIOUS) before_frame = picture;
    const ColorMapObject* map = frame.local_colours ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr) {
      *error = path + ": frame " + std::to_string(i) + " has no colours";
      return std::nullopt;
    }
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * frame.width + x];
        // Tested before the table's size, so a transparent index may lie past the table.
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) {
          *error = path + ": frame " + std::to_string(i) + " has a colour past its table";
          return std::nullopt;
        }
        uint8_t* rgb =
            &picture[(static_cast<size_t>(frame.top + y) * kGifWidth + frame.left + x) * 3];
        rgb[0] = map->Colors[index].Red;
        rgb[1] = map->Colors[index].Green;
        rgb[2] = map->Colors[index].Blue;
      }
    }
    // The callback sees the running picture itself, which the next frame changes, so it must copy
    // what it wants to keep. It may already have run for earlier frames when a later one fails.
    see(frame, picture);
    frames.push_back(frame);
    previous = frame;
    previous_disposal = frame.disposal;
  }
  return frames;
}

}  // namespace qm
