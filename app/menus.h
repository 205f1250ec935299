// The main menu with its animated title, the difficulty menu, the help answer and the
// farewell. Each screen returns which one comes next.
#pragma once

#include "game/game_state.h"
#include "platform/platform.h"

namespace qm {

enum class Next { MainMenu, DifficultyMenu, Help, AwardScreen, Farewell, Game };

// The entry step (game state and settings zeroed), the drawing and the choice loop.
Next MainMenu(Platform& pc, GameState& state);
// Draws the five levels under the main menu and sets the settings of the one chosen.
Next DifficultyMenu(Platform& pc, GameState& state);
Next HelpText(Platform& pc);
// "Ta ta!", a key, the screen cleared, status 0.
[[noreturn]] void Farewell(Platform& pc);

// What a difficulty key ("1" to "5") sets; false for any other key.
bool ApplyDifficulty(char key, GameSettings& settings);

}  // namespace qm
