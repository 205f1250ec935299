// qm_soak: the long runs that do not belong in the tests. One game held alive for hours
// of virtual time with the cheat moves, then a thousand games in a row in one process;
// both print what they took and what the process held, and fail on any drift.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/process_memory.h"
#include "bench/soak_checks.h"
#include "bench/soak_player.h"
#include "bench/thread_cpu_time.h"
#include "tests/support/temp_dir.h"
#include "platform/run/run_end.h"

namespace qm {
namespace {

constexpr double kHour = 3600;
// Start-up, menus, the game over and its screens, with room to spare.
constexpr double kAroundTheHold = 600;
// glibc counts the freed blocks it keeps cached for the thread as in use, so the heap
// figure moves by a few hundred bytes once, after the first readings; a leak goes on.
constexpr size_t kHeapSlack = 4096;
// The pages this program's own records touch as they fill.
constexpr size_t kResidentSlackKib = 1024;

// Each run in a fresh working directory, so no earlier record changes what is asked.
HeadlessOptions OptionsIn(const TempDir& directory, double until) {
  HeadlessOptions options;
  options.directory = directory.Path();
  options.data_directories = {std::string(QM_SOURCE_DIR) + "/assets"};
  options.until = until;
  return options;
}

double MiB(size_t kib) { return static_cast<double>(kib) / 1024.0; }

struct Clocked {
  RunEnd result;
  double seconds = 0;
  double cpu_seconds = 0;
  std::string failure;  // what stopped the run when it did not end by itself
};

Clocked TimedRun(SoakPlayer& player) {
  Clocked run;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ThreadCpuSeconds();
  try {
    run.result = RunToEnd(player, {});
    if (!run.result.ended) run.failure = "stopped at the end of virtual time";
  } catch (const std::exception& error) {
    run.failure = error.what();
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_seconds = ThreadCpuSeconds() - cpu_start;
  return run;
}

struct Checkpoint {
  double now = 0;
  ProcessMemory memory;
  uint64_t tones = 0;
  bool ball_held = false;
};

bool HeldGame(double hours) {
  std::printf("== one game held for %.0f h of virtual time\n", hours);
  const GameSprites reference = ReferenceSprites();
  const TempDir directory("qm-soak");
  const double hold = hours * kHour;
  SoakPlayer player(OptionsIn(directory, hold + kAroundTheHold),
                    SoakPlan{.games = 1, .cheat = true, .hold = hold});
  // Room for every checkpoint, and one reading first, so that neither the list nor the
  // first use of the file streams shows up as growth of the game.
  std::vector<Checkpoint> checkpoints;
  checkpoints.reserve(static_cast<size_t>(hours) + 2);
  ReadProcessMemory();
  player.Every(kHour, [&](double now) {
    checkpoints.push_back(Checkpoint{now, ReadProcessMemory(), player.TonesScheduled(),
                                     BallHeldAtBottom(player.Shown().FrameBuffer(), reference)});
  });
  const Clocked run = TimedRun(player);
  const ProcessMemory end = ReadProcessMemory();

  bool ok = run.failure.empty() && run.result.status == 0;
  std::printf("ended: %s, status %d, at %.1f s virtual (the game began at %.1f s)\n",
              run.failure.empty() ? "by itself" : run.failure.c_str(), run.result.status,
              run.result.time, player.GameStartTime());
  std::printf("real time: %.1f s for %.0f h of virtual time, %llu tones scheduled\n", run.seconds,
              hours, static_cast<unsigned long long>(player.TonesScheduled()));
  std::printf("CPU time: %.1f s, %.3f ms a virtual second\n", run.cpu_seconds,
              run.result.time > 0 ? 1000 * run.cpu_seconds / run.result.time : 0.0);
  std::printf("%-6s %12s %12s %14s %10s %s\n", "hour", "RSS MiB", "peak MiB", "heap bytes",
              "frames/h", "ball at row 120");
  uint64_t tones_before = 0;
  for (const Checkpoint& c : checkpoints) {
    std::printf("%-6.0f %12.1f %12.1f %14zu %10llu %s\n", c.now / kHour, MiB(c.memory.resident_kib),
                MiB(c.memory.peak_resident_kib), c.memory.heap_in_use,
                static_cast<unsigned long long>(c.tones - tones_before),
                c.ball_held ? "yes" : "NO");
    tones_before = c.tones;
    ok = ok && c.ball_held;
  }
  std::printf("after the run: RSS %.1f MiB, peak %.1f MiB; \"J\" typed %d time(s)\n",
              MiB(end.resident_kib), MiB(end.peak_resident_kib), player.LiftsTyped());
  if (checkpoints.size() < static_cast<size_t>(hours)) {
    std::printf("FAIL: only %zu hourly checkpoints\n", checkpoints.size());
    return false;
  }
  const ProcessMemory& first = checkpoints.front().memory;
  const ProcessMemory& last = checkpoints[static_cast<size_t>(hours) - 1].memory;
  std::printf("peak RSS at 1 h %.1f MiB, at %.0f h %.1f MiB; heap in use %zu -> %zu bytes\n",
              MiB(first.peak_resident_kib), hours, MiB(last.peak_resident_kib), first.heap_in_use,
              last.heap_in_use);
  if (last.heap_in_use > first.heap_in_use + kHeapSlack ||
      last.peak_resident_kib > first.peak_resident_kib + kResidentSlackKib) {
    std::printf("FAIL: memory grew during the hold\n");
    ok = false;
  }
  if (run.result.time < player.GameStartTime() + hold) {
    std::printf("FAIL: the game ended before the hold was over\n");
    ok = false;
  }
  std::printf("%s\n\n", ok ? "PASS" : "FAIL");
  return ok;
}

struct GameStart {
  ProcessMemory memory;
  uintptr_t frame_address = 0;
};

bool GamesInARow(int games) {
  std::printf("== %d games in a row, \"y\" after each\n", games);
  const GameSprites reference = ReferenceSprites();
  const TempDir directory("qm-soak");
  SoakPlayer player(OptionsIn(directory, 1e9), SoakPlan{.games = games, .cheat = false, .hold = 0});
  std::vector<GameStart> starts;
  starts.reserve(static_cast<size_t>(games));
  FrameBytes first_game{};
  int sprite_failures = 0;
  std::string first_failure;
  player.OnGameStart([&](int game) {
    // Called from the same poll of the same frame loop in every game: if a game grew
    // the stack, this frame would sit deeper.
    const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const FrameBytes& shown = player.Shown().FrameBuffer();
    if (game == 1) first_game = shown;
    const std::string why = CheckFirstFrame(shown, first_game, reference);
    if (!why.empty() && sprite_failures++ == 0) {
      first_failure = "game " + std::to_string(game) + ": " + why;
    }
    starts.push_back(GameStart{ReadProcessMemory(), frame});
  });
  const Clocked run = TimedRun(player);

  bool ok = run.failure.empty() && run.result.status == 0 && player.GamesStarted() == games &&
            static_cast<int>(starts.size()) == games;
  std::printf("ended: %s, status %d, %d games in %.1f s virtual\n",
              run.failure.empty() ? "by itself" : run.failure.c_str(), run.result.status,
              player.GamesStarted(), run.result.time);
  std::printf("real time: %.2f s, %.2f ms a game\n", run.seconds,
              1000 * run.seconds / std::max(1, player.GamesStarted()));
  if (starts.empty()) {
    std::printf("FAIL\n\n");
    return false;
  }
  std::printf("%-6s %12s %12s %14s %18s\n", "game", "RSS MiB", "peak MiB", "heap bytes",
              "stack frame");
  for (int g : {1, 2, 10, 100, games}) {
    if (g > static_cast<int>(starts.size())) continue;
    const GameStart& s = starts[static_cast<size_t>(g) - 1];
    std::printf("%-6d %12.1f %12.1f %14zu %#18llx\n", g, MiB(s.memory.resident_kib),
                MiB(s.memory.peak_resident_kib), s.memory.heap_in_use,
                static_cast<unsigned long long>(s.frame_address));
  }
  // From the second game on: at the first game's start no game over has run yet,
  // neither what it keeps nor the blocks glibc caches after it.
  size_t heap_low = SIZE_MAX, heap_high = 0;
  uintptr_t frame_low = UINTPTR_MAX, frame_high = 0;
  for (size_t i = 1; i < starts.size(); ++i) {
    heap_low = std::min(heap_low, starts[i].memory.heap_in_use);
    heap_high = std::max(heap_high, starts[i].memory.heap_in_use);
  }
  for (const GameStart& s : starts) {
    frame_low = std::min(frame_low, s.frame_address);
    frame_high = std::max(frame_high, s.frame_address);
  }
  if (starts.size() > 1) {
    std::printf("heap in use over games 2-%zu: %zu to %zu bytes\n", starts.size(), heap_low,
                heap_high);
    ok = ok && heap_high - heap_low <= kHeapSlack &&
         starts.back().memory.peak_resident_kib <=
             starts[1].memory.peak_resident_kib + kResidentSlackKib;
  }
  std::printf("stack frame at each game's first poll: %s\n",
              frame_low == frame_high ? "the same address in every game" : "MOVED");
  ok = ok && frame_low == frame_high;
  if (sprite_failures == 0) {
    std::printf("sprites: every game's first frame shows the same ball, ten bricks and box\n");
  } else {
    std::printf("sprites: %d game(s) differ, first %s\n", sprite_failures, first_failure.c_str());
    ok = false;
  }
  std::printf("%s\n\n", ok ? "PASS" : "FAIL");
  return ok;
}

// "--hours H" and "--games N", each at most once; nothing on anything else.
std::optional<std::pair<double, int>> ReadArguments(int argc, char** argv) {
  double hours = 10;
  double games = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const double value = std::strtod(argv[i + 1], &end);
    if (end == argv[i + 1] || *end != '\0') return std::nullopt;
    if (std::strcmp(argv[i], "--hours") == 0) {
      hours = value;
    } else if (std::strcmp(argv[i], "--games") == 0) {
      games = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || !(hours >= 1 && hours <= 1e4) || !(games >= 1 && games <= 1e7)) {
    return std::nullopt;
  }
  return std::pair{hours, static_cast<int>(games)};
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  const auto arguments = qm::ReadArguments(argc, argv);
  if (!arguments) {
    std::fprintf(stderr,
                 "usage: qm_soak [--hours H] [--games N]\n"
                 "  one game held for H hours of virtual time (1 to 10000, default 10),\n"
                 "  then N games in a row (1 to 10000000, default 1000)\n");
    return 2;
  }
  const auto [hours, games] = *arguments;
  const bool held = qm::HeldGame(hours);
  const bool in_a_row = qm::GamesInARow(games);
  return held && in_a_row ? 0 : 1;
}
