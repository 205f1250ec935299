// The run as an animated GIF, written while it goes: each picture that looks different
// from the one before is a frame of only the rectangle that changed, shown for its exact
// number of hundredths of a second, with its own palette where it differs from the first.
// Both screens share one picture size, 1080x800: the text screen's 360x400 dots three
// screen pixels wide and two tall, the graphics screen's 320x200 pixels three wide and
// four tall, with a border of 60 pixels left and right in colour 0, the VGA's border.
// Every dot is a whole block of one colour, both screens stand the full 800 rows tall as
// on the monitor, and each is within a tenth of 4:3 (1.35 and 1.2), which is as near as
// whole blocks of one size of picture come; a smooth scaling would blur the 256 colours.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/kit/frame_image.h"

struct GifFileType;

namespace qm {

// GIF delays count hundredths in 16 bits: a picture that stands longer goes on in frames
// of one unchanged pixel.
inline constexpr int64_t kLongestGifDelay = 65535;

inline constexpr int kMovieWidth = 1080;
inline constexpr int kMovieHeight = 800;

// The colour number the movie shows at (x, y) of its 1080x800 picture for `image`.
uint8_t MovieIndex(const FrameImage& image, int x, int y);

class GifMovie {
 public:
  // Writes to `out`, which the caller opened and keeps open until Close.
  explicit GifMovie(std::ostream& out);
  ~GifMovie();
  GifMovie(const GifMovie&) = delete;
  GifMovie& operator=(const GifMovie&) = delete;

  // The picture shown from hundredth `hundredth` on. Hundredths never go back; a second
  // picture for the same hundredth replaces the first, the last screen of it being the
  // one that is seen.
  void Picture(int64_t hundredth, const FrameImage& image);
  // The run ended in hundredth `hundredth`: the picture before it is shown until then,
  // and the last one stays. Writes the end of the file.
  void End(int64_t hundredth);
  // False when the file could not be written: `error` is empty when a write was refused,
  // else giflib's reason.
  bool Close(std::string* error);

 private:
  // Writes the pending picture, shown for `delay` hundredths.
  void WritePending(int64_t delay);
  // `over_shown`: drawn over what the frames before show, which stays where it shows
  // through.
  void WriteFrame(int left, int top, int width, int height, const FrameImage& image,
                  int64_t delay, bool over_shown);
  void Check(int result);

  std::ostream& out_;
  GifFileType* gif_ = nullptr;
  bool failed_ = false;
  int error_ = 0;  // giflib's, when it failed for a reason of its own
  bool started_ = false;  // the screen's description is written
  bool ended_ = false;
  Palette global_{};     // the colour table of the first frame
  FrameImage shown_{};   // what the frames written so far show
  bool has_pending_ = false;
  int64_t pending_at_ = 0;
  FrameImage pending_{};  // shown from pending_at_, until the next different picture
};

}  // namespace qm
