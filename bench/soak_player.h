// A player for long runs on the virtual-time host: whenever the program sits waiting for
// a key it reads the screen and answers as a player would, game after game, and with the
// cheat moves it can hold the ball at the bottom of the box for as long as it is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace qm {

// Whether `text` stands on the screen from row and column (both from 1) on, in text
// mode as characters in the cells, in graphics mode as our font's pixels on black.
bool ShowsAt(const Screen& screen, int row, int column, std::string_view text);
// Whether some row begins with `text`.
bool ShowsLine(const Screen& screen, std::string_view text);

struct SoakPlan {
  int games = 1;       // "y" after every game but the last, "n" after that one
  bool cheat = false;  // types the cheat key with the title's key, so the calibration reads it
  // With `cheat`: "K" in the first frames pushes the ball down to row 120, where the game
  // holds it; after this many seconds of the game "J" lifts it, again now and then until
  // the game is over.
  double hold = 0;
};

class SoakPlayer : public HeadlessHost {
 public:
  SoakPlayer(HeadlessOptions options, SoakPlan plan);

  // At the first keyboard poll of every game (from 1), before any key has moved anything:
  // the screen shows the set-up with the labels of the first frame.
  void OnGameStart(std::function<void(int game)> call) { on_game_start_ = std::move(call); }
  // At the first poll on or after every multiple of `period` virtual seconds.
  void Every(double period, std::function<void(double now)> call);

  const Screen& Shown() const { return *screen_; }
  int GamesStarted() const { return games_started_; }
  double GameStartTime() const { return game_start_; }
  uint64_t TonesScheduled() const { return tones_scheduled_; }
  // The "J"s of the last game.
  int LiftsTyped() const { return lifts_typed_; }

  void Attach(const Screen& screen, Keyboard& keyboard) override;
  void Poll(bool idle) override;
  // Counted, not kept: a run of hours schedules a tone every frame, and the list the
  // plain host keeps for the tests would be most of what the process holds.
  void ToneScheduled(const Tone& tone) override;

 private:
  enum class Phase { Title, Menus, Game, AfterGame };

  // The keys a player types at the screen the program waits at; throws when the screen
  // is none the player knows, rather than letting the run idle to its end.
  void Answer();
  void InGame();
  void Type(std::string_view key_text);

  SoakPlan plan_;
  const Screen* screen_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  Phase phase_ = Phase::Title;
  int games_started_ = 0;
  int64_t frame_polls_ = 0;
  double game_start_ = 0;
  uint64_t tones_scheduled_ = 0;
  int lifts_typed_ = 0;
  std::function<void(int)> on_game_start_;
  double period_ = 0;
  double next_call_ = 0;
  std::function<void(double)> every_;
};

}  // namespace qm
