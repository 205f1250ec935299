// The screen checks of the long runs. The bricks start at random columns, so a first
// frame is taken apart brick by brick rather than compared with another game's.
#include "bench/soak_checks.h"

#include <sstream>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr int kBallStartX = 100;
constexpr int kBallStartY = 10;
constexpr int kHeldY = 120;
constexpr int kBrickStartY = 112;
// Between the walls at 1 and 250, where every brick lies whole.
constexpr int kInsideLeft = 2;
constexpr int kInsideRight = 249;

uint8_t& At(FrameBytes& frame, int x, int y) { return frame[y * kScreenWidth + x]; }
uint8_t At(const FrameBytes& frame, int x, int y) { return frame[y * kScreenWidth + x]; }

}  // namespace

GameSprites ReferenceSprites() {
  HeadlessHost host(HeadlessOptions{});
  Platform pc(host);
  pc.screen.SetScreenMode(ScreenMode::Graphics);
  SpriteData data;
  return CaptureSprites(pc, data);
}

std::string CheckFirstFrame(const FrameBytes& frame, const FrameBytes& first_game,
                            const GameSprites& reference) {
  const ScreenImage& ball = reference.BallSprite;
  for (int j = 0; j < ball.Height(); ++j) {
    for (int i = 0; i < ball.Width(); ++i) {
      if (At(frame, kBallStartX + i, kBallStartY + j) != ball.Pixel(i, j)) {
        return "the ball differs at (" + std::to_string(i) + ", " + std::to_string(j) + ")";
      }
    }
  }

  // Bricks drawn over each other cancel where they overlap, so the leftmost lit column
  // of what is left is always the inside of the next brick's left border.
  const ScreenImage& brick = reference.BrickSprite;
  FrameBytes rest = frame;
  int bricks = 0;
  for (int x = kInsideLeft; x <= kInsideRight; ++x) {
    bool lit = false;
    for (int j = 0; j < brick.Height(); ++j) lit |= At(rest, x, kBrickStartY + j) != 0;
    if (!lit) continue;
    const int left = x - 1;
    if (left + brick.Width() - 1 > kInsideRight || ++bricks > kBricksInPlay) {
      return "the bricks' rows hold something that is not ten bricks";
    }
    for (int j = 0; j < brick.Height(); ++j) {
      for (int i = 0; i < brick.Width(); ++i)
        At(rest, left + i, kBrickStartY + j) ^= brick.Pixel(i, j);
    }
    --x;  // the same column may hold another brick's border
  }
  for (int j = 0; j < brick.Height(); ++j) {
    for (int x = kInsideLeft; x <= kInsideRight; ++x) {
      if (At(rest, x, kBrickStartY + j) != 0) {
        return "the bricks' rows hold something that is not ten bricks";
      }
    }
  }
  if ((kBricksInPlay - bricks) % 2 != 0) {
    std::ostringstream why;
    why << bricks << " bricks found, and ten cannot cancel down to that";
    return why.str();
  }

  for (int y = 0; y < kScreenHeight; ++y) {
    if (y >= kBrickStartY && y < kBrickStartY + brick.Height()) continue;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (At(frame, x, y) != At(first_game, x, y)) {
        return "the screen differs from the first game's at (" + std::to_string(x) + ", " +
               std::to_string(y) + ")";
      }
    }
  }
  return {};
}

bool BallHeldAtBottom(const FrameBytes& frame, const GameSprites& reference) {
  const ScreenImage& ball = reference.BallSprite;
  for (int j = 0; j < ball.Height(); ++j) {
    for (int i = 0; i < ball.Width(); ++i) {
      const int under = At(frame, kBallStartX + i, kHeldY + j) ^ ball.Pixel(i, j);
      if (under != 0 && under != kBrown) return false;
    }
  }
  return true;
}

}  // namespace qm
