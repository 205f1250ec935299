// The text-mode front end: the main menu with its sliding title, the difficulty menu,
// the help answer and the farewell.

#include "app/menus.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/screen_routines.h"

namespace qm {

namespace {

// Starts with code 16, the right-pointing triangle.
constexpr std::string_view kTitle = "\x10Quillenmarsh!";

// One clock tick of silence; the tone waits for the one before it, so the lines come
// out a tick apart.
void Pause(Platform& pc) { pc.speaker.PlayTone(0, 1); }

void UseRandomColour(Platform& pc) {
  pc.screen.SetTextColour(std::floor(pc.random.NextRandom() * 15) + 1);
}

struct Difficulty {
  char key;
  float threshold_step;
  float score_rate;
};

constexpr std::array<Difficulty, 5> kDifficulties{{
    {'1', 1000, 0},
    {'2', 750, 0},
    {'3', 500, 3},
    {'4', 250, 5},
    {'5', 100, 8},
}};

}  // namespace

bool ApplyDifficulty(char key, GameSettings& settings) {
  for (const Difficulty& level : kDifficulties) {
    if (level.key == key) {
      settings.ThresholdStep = level.threshold_step;
      // Added, not set: the menu entry has zeroed it, so it ends up as the level's rate.
      settings.ScoreRate += level.score_rate;
      return true;
    }
  }
  return false;
}

Next MainMenu(Platform& pc, GameState& state) {
  state = GameState{};
  pc.screen.SetScreenMode(ScreenMode::Text);
  pc.screen.SetTextBackground(12);
  pc.screen.ClearScreen();

  // Each print starts a column further right and covers all of the one before but its
  // triangle, leaving a trail of triangles in colours 1 to 14.
  for (float i = 1; i <= 15; ++i) {
    pc.screen.SetTextColour(i);
    PrintAt(pc, kTitle, 5, i);
    Pause(pc);
  }
  pc.screen.PrintText("");
  pc.screen.PrintText("");
  for (std::string_view line : {"What you want to do?", "1. Play the game!",
                                "2. Tell me about the game!",
                                "3. See who is the best of the best!", "4. Leave the game!"}) {
    Pause(pc);
    UseRandomColour(pc);
    pc.screen.PrintText(line);
  }
  UseRandomColour(pc);
  pc.screen.PrintText("I want to do #");

  for (;;) {
    const std::string key = pc.keyboard.PollKey();
    if (key == "1") return Next::DifficultyMenu;
    if (key == "2") return Next::Help;
    if (key == "3") return Next::AwardScreen;
    if (key == "4") return Next::Farewell;
  }
}

Next DifficultyMenu(Platform& pc, GameState& state) {
  // No colour of its own: the lines take the one the main menu drew last.
  pc.screen.PrintText("");
  for (std::string_view line :
       {"1. Wussy", "2. Average", "3. Cool", "4. Rising fast", "5. Arrgh!"}) {
    Pause(pc);
    pc.screen.PrintText(line);
  }
  pc.screen.PrintText("I Will Play on Difficulty Level #");

  for (;;) {
    const std::string key = pc.keyboard.PollKey();
    if (key.size() == 1 && ApplyDifficulty(key[0], state.Settings)) {
      return Next::Game;
    }
  }
}

Next HelpText(Platform& pc) {
  pc.screen.PrintText("");
  pc.screen.PrintText("That's what the readme");
  Pause(pc);
  pc.screen.PrintText("is for dolt!");
  WaitKey(pc);
  return Next::MainMenu;
}

void Farewell(Platform& pc) {
  pc.screen.PrintText("");
  pc.screen.PrintText("Ta ta!");
  WaitKey(pc);
  pc.screen.ClearScreen();
  EndProgram(pc, 0);
}

}  // namespace qm
