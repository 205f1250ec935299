// The soak's player: it answers each screen the program waits at by what the screen
// shows, not by a timetable, so a thousand games of any length run without a script.
#include "bench/soak_player.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/start_up.h"
#include "platform/font.h"

namespace qm {
namespace {

// A player looks before typing; it also keeps the virtual clock from standing still
// across the screens.
constexpr double kThinkTime = 0.3;
// From row 10, with a fall in every frame, the sixth push of 20 rows takes the ball past
// 120, where the frame puts it back on 120 and holds it; one more push to be sure.
constexpr int64_t kPushes = 7;
constexpr double kSecondsBetweenLifts = 1;
constexpr std::string_view kPlayerName = "Soak";

bool CellShows(const Screen& screen, int row, int column, uint8_t character) {
  if (screen.Mode() == ScreenMode::Text) {
    return screen.TextCells()[(row - 1) * kTextColumns + column - 1].character == character;
  }
  const std::array<uint8_t, 8>& glyph = Glyph(character);
  const auto& frame = screen.FrameBuffer();
  for (int j = 0; j < 8; ++j) {
    const uint8_t* pixels = &frame[((row - 1) * 8 + j) * kScreenWidth + (column - 1) * 8];
    for (int i = 0; i < 8; ++i) {
      if ((pixels[i] != 0) != ((glyph[j] & (0x80 >> i)) != 0)) return false;
    }
  }
  return true;
}

}  // namespace

bool ShowsAt(const Screen& screen, int row, int column, std::string_view text) {
  if (row < 1 || row > kTextRows || column < 1 ||
      column - 1 + static_cast<int>(text.size()) > kTextColumns) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (!CellShows(screen, row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]))) {
      return false;
    }
  }
  return true;
}

bool ShowsLine(const Screen& screen, std::string_view text) {
  for (int row = 1; row <= kTextRows; ++row) {
    if (ShowsAt(screen, row, 1, text)) return true;
  }
  return false;
}

SoakPlayer::SoakPlayer(HeadlessOptions options, SoakPlan plan)
    : HeadlessHost(std::move(options)), plan_(plan) {}

void SoakPlayer::Every(double period, std::function<void(double)> call) {
  period_ = period;
  next_call_ = period;
  every_ = std::move(call);
}

void SoakPlayer::Attach(const Screen& screen, Keyboard& keyboard) {
  HeadlessHost::Attach(screen, keyboard);
  screen_ = &screen;
  keyboard_ = &keyboard;
}

void SoakPlayer::ToneScheduled(const Tone& tone) {
  (void)tone;
  ++tones_scheduled_;
}

void SoakPlayer::Poll(bool idle) {
  if (every_ && Now() >= next_call_) {
    while (next_call_ <= Now()) next_call_ += period_;
    every_(Now());
  }
  if (idle) {
    Answer();
  } else if (phase_ == Phase::Game) {
    InGame();
  }
  // Never the idle poll of the plain host: with no script it would jump to the end.
  HeadlessHost::Poll(false);
}

void SoakPlayer::Type(std::string_view key_text) {
  if (!keyboard_->Type(std::string(key_text))) {
    throw std::runtime_error("the keyboard queue is full");
  }
}

void SoakPlayer::Answer() {
  WaitUntil(Now() + kThinkTime);
  const Screen& screen = *screen_;
  if (phase_ == Phase::Title) {
    Type(" ");
    // Still in the queue when the calibration starts, so its first pass reads it.
    if (plan_.cheat) Type(std::string(1, kCheatKey));
    phase_ = Phase::Menus;
    return;
  }
  if (screen.Mode() == ScreenMode::Text) {
    // The difficulty menu is drawn under the main menu, so it is looked for first.
    if (ShowsLine(screen, "I Will Play on Difficulty Level #")) {
      Type("5");
      phase_ = Phase::Game;
      frame_polls_ = 0;
      return;
    }
    if (ShowsLine(screen, "I want to do #")) {
      Type("1");
      return;
    }
  } else {
    if (ShowsAt(screen, 1, 1, "Do you want to play again? (Y/N)")) {
      Type(games_started_ < plan_.games ? "y" : "n");
      phase_ = Phase::Menus;
      return;
    }
    if (ShowsLine(screen, "Please enter your name!") && !ShowsLine(screen, "Congratulations!")) {
      for (char ch : kPlayerName) Type(std::string(1, ch));
      Type(std::string(1, key::kEnter));
      return;
    }
    if (ShowsAt(screen, 5, 10, "Game Over!") || ShowsAt(screen, 10, 15, "OH NO!")) {
      Type("x");
      phase_ = Phase::AfterGame;
      return;
    }
  }
  throw std::runtime_error("the program waits at a screen the player does not know (at " +
                           std::to_string(Now()) + " s)");
}

void SoakPlayer::InGame() {
  ++frame_polls_;
  if (frame_polls_ == 1) {
    ++games_started_;
    game_start_ = Now();
    lifts_typed_ = 0;
    if (on_game_start_) on_game_start_(games_started_);
  }
  if (!plan_.cheat) return;
  if (frame_polls_ <= kPushes) {
    Type("K");
    return;
  }
  const double held = Now() - game_start_;
  if (held >= plan_.hold + lifts_typed_ * kSecondsBetweenLifts) {
    Type("J");
    ++lifts_typed_;
  }
}

}  // namespace qm
