// Draws the game's title picture in code and writes it as Bricks.efx (a GIF with its own
// colour table): make_title_picture OUT.efx. The icons are drawn apart, in
// dist/icons/quillenmarsh.svg.
// A dusk over the marsh, the name in big gold letters, the box with its bricks and ball.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/palette.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

// The game's own colours stay where the default palette has them (the ball's 4 and 12,
// the bricks' 6, the box's 15); the scenery's ramps take the top of the table.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kRed = 4;
constexpr uint8_t kBrown = 6;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kSky = 128;  // night blue at the top down to the glow at the horizon
constexpr int kSkySteps = 40;
constexpr uint8_t kWater = kSky + kSkySteps;  // the sky's reflection, darker toward us
constexpr int kWaterSteps = 16;
constexpr uint8_t kGold = kWater + kWaterSteps;  // the letters, light to deep
constexpr int kGoldSteps = 16;
constexpr uint8_t kOutline = kGold + kGoldSteps;
constexpr uint8_t kShadow = kOutline + 1;
constexpr uint8_t kHighlight = kOutline + 2;
constexpr uint8_t kReed = kOutline + 3;     // 4 steps, dark to light
constexpr uint8_t kCattail = kReed + 4;     // 2 steps
constexpr uint8_t kSun = kCattail + 2;      // 4 bands, core to rim
constexpr uint8_t kStar = kSun + 4;         // 3 steps, faint to bright
constexpr uint8_t kSunStreak = kStar + 3;
constexpr uint8_t kHintInk = kSunStreak + 1;

Rgb8 Mix(Rgb8 a, Rgb8 b, double t) {
  auto lerp = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
  };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

// Through three colours: a to b over the first half of t, b to c over the second.
Rgb8 Ramp3(Rgb8 a, Rgb8 b, Rgb8 c, double t) {
  return t < 0.5 ? Mix(a, b, t * 2) : Mix(b, c, t * 2 - 1);
}

std::array<Rgb8, 256> TitlePalette() {
  std::array<Rgb8, 256> palette;
  const qm::Palette& standard = qm::DefaultPalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {qm::To8Bit(standard[i].r), qm::To8Bit(standard[i].g),
                  qm::To8Bit(standard[i].b)};
  }
  for (int i = 0; i < kSkySteps; ++i) {
    const double t = i / double(kSkySteps - 1);
    palette[static_cast<size_t>(kSky + i)] = Ramp3({8, 10, 40}, {78, 36, 104}, {236, 120, 84}, t);
  }
  for (int i = 0; i < kWaterSteps; ++i) {
    const double t = i / double(kWaterSteps - 1);
    palette[static_cast<size_t>(kWater + i)] = Ramp3({150, 78, 96}, {58, 30, 78}, {10, 14, 36}, t);
  }
  for (int i = 0; i < kGoldSteps; ++i) {
    const double t = i / double(kGoldSteps - 1);
    palette[static_cast<size_t>(kGold + i)] = Ramp3({255, 246, 170}, {252, 196, 48}, {196, 92, 8}, t);
  }
  palette[kOutline] = {28, 10, 34};
  palette[kShadow] = {12, 6, 22};
  palette[kHighlight] = {255, 255, 228};
  palette[kReed + 0] = {10, 22, 16};
  palette[kReed + 1] = {20, 40, 24};
  palette[kReed + 2] = {34, 60, 30};
  palette[kReed + 3] = {58, 84, 36};
  palette[kCattail + 0] = {52, 26, 14};
  palette[kCattail + 1] = {86, 44, 20};
  palette[kSun + 0] = {255, 240, 176};
  palette[kSun + 1] = {255, 206, 110};
  palette[kSun + 2] = {250, 164, 80};
  palette[kSun + 3] = {240, 134, 78};
  palette[kStar + 0] = {110, 104, 150};
  palette[kStar + 1] = {170, 166, 204};
  palette[kStar + 2] = {240, 240, 255};
  palette[kSunStreak] = {255, 190, 120};
  palette[kHintInk] = {255, 236, 190};
  return palette;
}

class Canvas {
 public:
  Canvas() { pixels_.fill(kBlack); }
  void Put(int x, int y, uint8_t c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[Index(x, y)] = c;
  }
  uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Box(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) Put(x, y, c);
    }
  }
  const uint8_t* Row(int y) const { return &pixels_[Index(0, y)]; }

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>(y * kWidth + x); }
  std::array<uint8_t, kWidth * kHeight> pixels_;
};

// 4x4 ordered dither: how far into the next step a pixel must be to take it.
double Threshold(int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9},
                                       {15, 7, 13, 5}};
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// A position between ramp steps, dithered to one of the two nearest.
uint8_t RampAt(uint8_t first, int steps, double t, int x, int y) {
  const double at = std::clamp(t, 0.0, 1.0) * (steps - 1);
  int step = static_cast<int>(at);
  if (at - step > Threshold(x, y)) ++step;
  return static_cast<uint8_t>(first + std::min(step, steps - 1));
}

constexpr int kHorizon = 150;
constexpr int kSunX = 272;
constexpr int kSunRadius = 20;

void DrawSkyAndWater(Canvas& canvas) {
  for (int y = 0; y < kHorizon; ++y) {
    // Most of the height stays night; the glow gathers over the last third.
    const double t = std::pow(y / double(kHorizon - 1), 1.6);
    for (int x = 0; x < kWidth; ++x) {
      const double glow = std::max(0.0, 1.0 - std::hypot(x - kSunX, (y - kHorizon) * 1.6) / 160);
      canvas.Put(x, y, RampAt(kSky, kSkySteps, t + 0.18 * glow, x, y));
    }
  }
  for (int y = kHorizon; y < kHeight; ++y) {
    const double t = (y - kHorizon) / double(kHeight - 1 - kHorizon);
    for (int x = 0; x < kWidth; ++x) {
      // Ripples: the reflection breaks into slow horizontal waves.
      const double ripple = 0.06 * std::sin(x * 0.09 + y * 1.7) * std::sin(x * 0.023 - y * 0.4);
      canvas.Put(x, y, RampAt(kWater, kWaterSteps, t + ripple, x, y));
    }
  }
}

void DrawStars(Canvas& canvas) {
  uint32_t seed = 20240611;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 90; ++i) {
    const int x = static_cast<int>(next() % kWidth);
    const int y = static_cast<int>(next() % 96);
    const int brightness = static_cast<int>(next() % 7);
    const uint8_t c = static_cast<uint8_t>(kStar + (brightness < 4 ? 0 : brightness < 6 ? 1 : 2));
    canvas.Put(x, y, c);
    if (brightness == 6) {  // the brightest twinkle
      canvas.Put(x - 1, y, kStar);
      canvas.Put(x + 1, y, kStar);
      canvas.Put(x, y - 1, kStar);
      canvas.Put(x, y + 1, kStar);
    }
  }
}

void DrawSun(Canvas& canvas) {
  for (int y = kHorizon - kSunRadius; y < kHorizon; ++y) {
    for (int x = kSunX - kSunRadius; x <= kSunX + kSunRadius; ++x) {
      const double d = std::hypot(x - kSunX, y - kHorizon + 2) / kSunRadius;
      if (d > 1.0) continue;
      const double t = (y - (kHorizon - kSunRadius)) / double(kSunRadius);
      // Solid bands, core at the top: the sun sinks through the haze.
      const int band = std::min(3, static_cast<int>((t * 0.7 + d * 0.45) * 4));
      canvas.Put(x, y, static_cast<uint8_t>(kSun + band));
    }
  }
  // Its road of light over the water: short streaks, fewer and wider apart toward the
  // viewer, as the ripples break it up.
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int y = kHorizon + 1; y < kHeight; y += 2) {
    const int spread = 6 + (y - kHorizon) * 2 / 3;
    const int streaks = 1 + static_cast<int>(next() % 2);
    for (int k = 0; k < streaks; ++k) {
      const int centre = kSunX + static_cast<int>(next() % static_cast<uint32_t>(2 * spread + 1)) - spread;
      const int half = 1 + static_cast<int>(next() % static_cast<uint32_t>(2 + (kHeight - y) / 8));
      const uint8_t c = next() % 3 == 0 ? static_cast<uint8_t>(kSun + 1) : kSunStreak;
      for (int x = centre - half; x <= centre + half; ++x) canvas.Put(x, y, c);
    }
  }
}

// Reeds with cattails at the water's edge, leaning a little with the wind.
void DrawReeds(Canvas& canvas, int from, int to, uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int x = from; x < to; x += 2 + static_cast<int>(next() % 3)) {
    const int height = 22 + static_cast<int>(next() % 34);
    const double lean = ((next() % 9) - 4) * 0.05;
    const int base = kHorizon + 6 + static_cast<int>(next() % 10);
    const uint8_t shade = static_cast<uint8_t>(kReed + next() % 4);
    for (int i = 0; i < height; ++i) {
      const int rx = x + static_cast<int>(std::lround(lean * i * i / height));
      canvas.Put(rx, base - i, shade);
    }
    if (next() % 3 == 0) {
      const int top = base - height;
      const int cx = x + static_cast<int>(std::lround(lean * height));
      for (int j = 3; j < 9; ++j) {
        canvas.Put(cx, top + j, kCattail + 1);
        canvas.Put(cx + 1, top + j, kCattail);
      }
    }
  }
}

// The ball and the brick exactly as the game draws them: colour 0 is their border.
void DrawBrick(Canvas& canvas, int x, int y) {
  canvas.Box(x, y, x + 31, y + 11, kBlack);
  canvas.Box(x + 1, y + 1, x + 30, y + 10, kBrown);
}

void DrawBall(Canvas& canvas, int x, int y) {
  static constexpr std::string_view kRows[12] = {
      "............", "....rrrr....", "...rLLLLr...", "..rLLLLLLr..",
      ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.", ".rLLLLLLLLr.",
      "..rLLLLLLr..", "...rLLLLr...", "....rrrr....", "............"};
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      const char c = kRows[j][static_cast<size_t>(i)];
      canvas.Put(x + i, y + j, c == 'r' ? kRed : c == 'L' ? kLightRed : kBlack);
    }
  }
}

constexpr int kBoxLeft = 88;
constexpr int kBoxRight = 232;
constexpr int kBoxTop = 58;
constexpr int kFloor = 150;

// The box of the game in small: white walls and floor over a brown ground band, bricks
// on their way up and the ball riding one of them.
void DrawPlayfield(Canvas& canvas) {
  canvas.Box(kBoxLeft, kBoxTop, kBoxRight, kFloor, kBlack);
  canvas.Box(kBoxLeft, kFloor + 1, kBoxRight, kFloor + 12, kBrown);
  for (int y = kBoxTop; y <= kFloor; ++y) {
    canvas.Put(kBoxLeft, y, kWhite);
    canvas.Put(kBoxRight, y, kWhite);
  }
  for (int x = kBoxLeft; x <= kBoxRight; ++x) canvas.Put(x, kFloor, kWhite);
  DrawBrick(canvas, 96, 130);
  DrawBrick(canvas, 190, 118);
  DrawBrick(canvas, 124, 100);
  DrawBrick(canvas, 160, 76);
  DrawBrick(canvas, 104, 64);
  // The ball rides the brick it has just landed on.
  DrawBall(canvas, 170, 64);
}

using Mask = std::vector<std::vector<bool>>;

bool MaskAt(const Mask& mask, int x, int y) {
  return y >= 0 && y < static_cast<int>(mask.size()) && x >= 0 &&
         x < static_cast<int>(mask[0].size()) &&
         mask[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

// EPX doubling: diagonal steps become smooth edges instead of staircases.
Mask Double(const Mask& in) {
  const int h = static_cast<int>(in.size()), w = static_cast<int>(in[0].size());
  Mask out(2 * in.size(), std::vector<bool>(2 * in[0].size()));
  auto put = [&out](int x, int y, bool on) {
    out[static_cast<size_t>(y)][static_cast<size_t>(x)] = on;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool p = MaskAt(in, x, y), a = MaskAt(in, x, y - 1), b = MaskAt(in, x + 1, y),
                 c = MaskAt(in, x - 1, y), d = MaskAt(in, x, y + 1);
      put(2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
      put(2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
      put(2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
      put(2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
    }
  }
  return out;
}

// The text in the game's own font, each letter cut to its ink, scaled up by EPX doubling
// `doublings` times, and set `gap` pixels apart.
Mask TextMask(std::string_view text, int doublings, int gap) {
  Mask line(static_cast<size_t>(8) << doublings);
  for (char ch : text) {
    const std::array<uint8_t, 8>& glyph = qm::Glyph(static_cast<uint8_t>(ch));
    int first = 8, last = -1;
    for (int col = 0; col < 8; ++col) {
      for (size_t row = 0; row < 8; ++row) {
        if (glyph[row] & (0x80 >> col)) {
          first = std::min(first, col);
          last = std::max(last, col);
        }
      }
    }
    if (last < 0) first = 0, last = 2;  // a space
    Mask letter(8);
    for (size_t row = 0; row < 8; ++row) {
      for (int col = first; col <= last; ++col) {
        letter[row].push_back((glyph[row] & (0x80 >> col)) != 0);
      }
    }
    for (int i = 0; i < doublings; ++i) letter = Double(letter);
    const bool first_letter = line[0].empty();
    for (size_t row = 0; row < line.size(); ++row) {
      if (!first_letter) line[row].insert(line[row].end(), static_cast<size_t>(gap), false);
      line[row].insert(line[row].end(), letter[row].begin(), letter[row].end());
    }
  }
  return line;
}

bool NearMask(const Mask& mask, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (MaskAt(mask, x + dx, y + dy)) return true;
    }
  }
  return false;
}

// Gold letters with a lit top edge, a dark outline and a shadow thrown down and right.
void DrawTitle(Canvas& canvas, std::string_view text, int top) {
  const Mask mask = TextMask(text, 2, 3);
  const int h = static_cast<int>(mask.size()), w = static_cast<int>(mask[0].size());
  const int left = (kWidth - w) / 2;
  constexpr int kDrop = 3;
  for (int y = -1; y <= h + kDrop; ++y) {
    for (int x = -1; x <= w + kDrop; ++x) {
      if (NearMask(mask, x - kDrop, y - kDrop)) canvas.Put(left + x, top + y, kShadow);
    }
  }
  for (int y = -1; y <= h; ++y) {
    for (int x = -1; x <= w; ++x) {
      if (MaskAt(mask, x, y)) {
        const bool lit = !MaskAt(mask, x, y - 1);
        canvas.Put(left + x, top + y,
                   lit ? kHighlight : RampAt(kGold, kGoldSteps, y / double(h - 1), x, y));
      } else if (NearMask(mask, x, y)) {
        canvas.Put(left + x, top + y, kOutline);
      }
    }
  }
}

void DrawHint(Canvas& canvas, std::string_view text, int top) {
  const Mask mask = TextMask(text, 0, 1);
  const int h = static_cast<int>(mask.size()), w = static_cast<int>(mask[0].size());
  const int left = (kWidth - w) / 2;
  for (int y = -1; y <= h; ++y) {
    for (int x = -1; x <= w; ++x) {
      if (MaskAt(mask, x, y)) {
        canvas.Put(left + x, top + y, kHintInk);
      } else if (NearMask(mask, x, y) || MaskAt(mask, x - 1, y - 1)) {
        canvas.Put(left + x, top + y, kShadow);
      }
    }
  }
}

Canvas DrawTitlePicture() {
  Canvas canvas;
  DrawSkyAndWater(canvas);
  DrawStars(canvas);
  DrawSun(canvas);
  DrawReeds(canvas, 0, 84, 7);
  DrawReeds(canvas, 238, 320, 11);
  DrawPlayfield(canvas);
  DrawTitle(canvas, "Quillenmarsh", 12);
  DrawHint(canvas, "Press any key", 178);
  return canvas;
}

int WriteGif(const Canvas& canvas, const std::array<Rgb8, 256>& palette, const char* path) {
  int error = 0;
  // Opened here rather than by giflib, which would make the file readable by its owner
  // only; an installed picture must be readable by every player.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "make_title_picture: cannot write %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (gif == nullptr) {
    ::close(fd);
    std::fprintf(stderr, "make_title_picture: cannot write %s: %s\n", path, GifErrorString(error));
    return 1;
  }
  EGifSetGifVersion(gif, true);
  std::array<GifColorType, 256> entries;
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = {palette[i].r, palette[i].g, palette[i].b};
  ColorMapObject* map = GifMakeMapObject(256, entries.data());
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif, kWidth, kHeight, 8, kBlack, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < kHeight; ++y) {
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(canvas.Row(y)), kWidth) == GIF_OK;
  }
  if (!ok) error = gif->Error;
  GifFreeMapObject(map);
  int close_error = 0;
  if (EGifCloseFile(gif, &close_error) != GIF_OK && ok) {
    ok = false;
    error = close_error;
  }
  if (!ok) {
    std::fprintf(stderr, "make_title_picture: writing %s failed: %s\n", path,
                 GifErrorString(error));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_title_picture OUT.efx\n");
    return 2;
  }
  return WriteGif(DrawTitlePicture(), TitlePalette(), argv[1]);
}
