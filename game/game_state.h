// The values of one game, the settings the difficulty gives it, and the few values that
// outlive a game.
#pragma once

#include <array>
#include <string>

#include "game/sprite_data.h"

namespace qm {

struct GameSettings {
  float ThresholdStep = 0;
  float ScoreRate = 0;
};

struct BrickSlot {
  float x = 0;
  float y = 0;
};

// Zeroed by the main menu entry; set by the game set-up.
struct GameState {
  float BallX = 0;
  float BallY = 0;
  float Score = 0;
  float Level = 0;
  float LevelThreshold = 0;
  float FloorY = 0;  // row of the topmost white floor line
  std::array<BrickSlot, 101> BrickTable{};  // slots 1 to 100; a game uses 1 to 10
  GameSettings Settings;
};

// What a host's options or settings tell the program: given to RunProgram by every entry
// and kept in the Session for the whole run. It has no field because the game reads no
// option, environment or setting, as the program it continues read none; every option
// there is acts in its host. A setting the game had to read would be a field here, set
// by a row of the host's option table and read from `Session::Options` where it acts (and
// kept in a replay's start as well, if it changes what the game does).
struct ProgramOptions {};

// What lives for the whole run.
struct Session {
  ProgramOptions Options;
  std::string CheatFlag = "no";
  float SpeedFactor = 0.5f;
  SpriteData Sprites;
};

}  // namespace qm
