// The top of the program: the start-up, then the one loop through which every screen
// hands over to the next, and the two ways the program ends from deep inside.

#include "app/program.h"

#include "app/menus.h"
#include "platform/screen_routines.h"
#include "app/start_up.h"
#include "game/game.h"
#include "game/game_state.h"
#include "records/high_score.h"

namespace qm {

namespace {

// The score is taken as the game leaves, however it leaves: "y", "n", or a run stopped
// from outside in the middle of it.
class LastScore {
 public:
  LastScore(const GameState& state, ProgramReport* report) : state_(state), report_(report) {
    if (report_ != nullptr) report_->game_score = &state_.Score;
  }
  ~LastScore() {
    if (report_ == nullptr) return;
    report_->score = state_.Score;
    report_->game_score = nullptr;
  }
  LastScore(const LastScore&) = delete;
  LastScore& operator=(const LastScore&) = delete;

 private:
  const GameState& state_;
  ProgramReport* report_;
};

// Screens return where to go rather than calling it, so the stack stays flat however
// many games are played in one run.
[[noreturn]] void RunScreens(Platform& pc, Session& session, GameState& state,
                             ProgramReport* report) {
  RunStartUp(pc, session);
  Next next = Next::MainMenu;
  for (;;) {
    switch (next) {
      case Next::MainMenu:
        next = MainMenu(pc, state);
        break;
      case Next::DifficultyMenu:
        next = DifficultyMenu(pc, state);
        break;
      case Next::Help:
        next = HelpText(pc);
        break;
      case Next::AwardScreen:
        AwardScreen(pc);
        WaitKey(pc);
        next = Next::MainMenu;
        break;
      case Next::Game: {
        const LastScore last_score(state, report);
        RunGame(pc, session, state);
        next = Next::MainMenu;
        break;
      }
      case Next::Farewell:
        // Ends the program with status 0 by throwing ProgramEnd; it never comes back.
        Farewell(pc);
    }
  }
}

}  // namespace

int RunProgram(Platform& pc, const ProgramOptions& options, ProgramReport* report) {
  Session session;
  session.Options = options;
  GameState state;
  try {
    RunScreens(pc, session, state, report);
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const PlatformError& error) {
    // The report ends in status 1; if a second misuse cuts it short, the run has still
    // failed.
    try {
      ShowErrorReport(pc, error);
    } catch (const ProgramEnd&) {
    } catch (const PlatformError&) {
    }
    return 1;
  }
}

}  // namespace qm
