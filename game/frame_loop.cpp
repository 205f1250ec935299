// The frame loop's one frame. Collisions read the screen, so brown carries and blocks and
// white kills whatever drew it: brick, line or letter.
#include "game/frame_loop.h"

#include <string>

#include "platform/screen_routines.h"
#include "game/bricks.h"

namespace qm {

namespace {

constexpr float kLeftBound = 1;
constexpr float kRightBound = 235;
constexpr float kTopRow = 5;
constexpr float kLowestRow = 120;

// Sprites are drawn with exclusive-or, so drawing the ball again where it is erases it.
void MoveBallTo(Platform& pc, GameState& state, const ScreenImage& ball, float x, float y) {
  pc.screen.DrawImageXor(state.BallX, state.BallY, ball);
  state.BallX = x;
  state.BallY = y;
  pc.screen.DrawImageXor(state.BallX, state.BallY, ball);
}

// Rows BallY + 1 to BallY + 11 of one column beside or inside the ball's edge.
bool SideBlocked(const Screen& screen, float x, float ball_y) {
  for (float r = 1; r <= 11; ++r) {
    if (screen.ReadPixel(x, ball_y + r) == kBrown) return true;
  }
  return false;
}

// The ball's twelve columns and one more to the right, on one row.
bool RowUnderBallShows(const Screen& screen, const GameState& state, float below,
                       int colour) {
  for (float c = 0; c <= kBallSize; ++c) {
    if (screen.ReadPixel(state.BallX + c, state.BallY + below) == colour) return true;
  }
  return false;
}

void Scold(Platform& pc) {
  // The colour stays: the labels and the game-over texts come out brown from now on.
  pc.screen.SetTextColour(kBrown);
  pc.screen.PrintText(kCheatMessage);
}

}  // namespace

bool RunFrame(Platform& pc, const Session& session, GameState& state,
              const GameSprites& sprites) {
  const ScreenImage& ball = sprites.BallSprite;
  Screen& screen = pc.screen;
  const bool cheats = session.CheatFlag == "yes";
  const bool scolds = session.CheatFlag == "no";

  // The only pacing: this waits for the previous frame's tone to end.
  pc.speaker.PlayTone(0, session.SpeedFactor);
  PrintAt(pc, "SCORE", 3, 35);
  PrintAt(pc, "LEVEL", 5, 35);

  const std::string key = pc.keyboard.PollKey();
  if (key == "a") {
    // The left test reads the ball's own blank left column, the right one the column
    // just past its right edge.
    if (state.BallX <= kLeftBound || SideBlocked(screen, state.BallX, state.BallY)) {
      return true;
    }
    MoveBallTo(pc, state, ball, state.BallX - 2, state.BallY);
  } else if (key == "d") {
    if (state.BallX >= kRightBound ||
        SideBlocked(screen, state.BallX + kBallSize, state.BallY)) {
      return true;
    }
    MoveBallTo(pc, state, ball, state.BallX + 2, state.BallY);
  } else if (key == "K") {
    if (cheats) MoveBallTo(pc, state, ball, state.BallX, state.BallY + 20);
    if (scolds) Scold(pc);
  } else if (key == "J") {
    if (cheats) MoveBallTo(pc, state, ball, state.BallX, state.BallY - 2);
    if (scolds) Scold(pc);
  } else if (key == "P") {
    if (cheats) state.FloorY = Playfield::FloorRow;
    if (scolds) Scold(pc);
  }

  ShowScoreAndLevelUp(pc, state);
  if (state.BallY <= kTopRow) return false;
  StepBricks(pc, state, sprites.BrickSprite);

  if (state.BallY >= kLowestRow) {
    MoveBallTo(pc, state, ball, state.BallX, kLowestRow);
    // Held here the ball neither lands, dies nor falls again. Only the cheat move "J"
    // can lift it; without the cheats it has gone through the floor and the game ends.
    return cheats;
  }
  if (RowUnderBallShows(screen, state, kBallSize, kBrown)) {
    MoveBallTo(pc, state, ball, state.BallX, state.BallY - 1);
    return true;
  }
  // Two rows below the sprite: over the first floor line the ball dies at row 119.
  if (RowUnderBallShows(screen, state, kBallSize + 1, kWhite)) return false;
  MoveBallTo(pc, state, ball, state.BallX, state.BallY + 1);
  AddFallingScore(state);
  return true;
}

}  // namespace qm
