// What the long runs check on the screen: that a game's first frame shows the same
// ball, bricks and box as every other game's, and that a held ball is still at row 120.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/sprites.h"
#include "platform/screen.h"

namespace qm {

using FrameBytes = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// The ball and the brick as a fresh set-up captures them from the game's own colours.
GameSprites ReferenceSprites();

// Empty when the first frame of a game (the screen at its first keyboard poll) shows the
// reference ball at its start, exactly ten reference bricks on the start row and, outside
// the bricks' rows, the same pixels as `first_game`; otherwise what differs.
std::string CheckFirstFrame(const FrameBytes& frame, const FrameBytes& first_game,
                            const GameSprites& reference);

// Whether the ball stands at (100, 120): its pixels, with the reference ball taken out
// again, leave nothing but bricks and black.
bool BallHeldAtBottom(const FrameBytes& frame, const GameSprites& reference);

}  // namespace qm
