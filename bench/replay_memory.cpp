// What a replay just under the 64 MiB cap costs the runner: replays of the densest lines
// a replay can have (every key at one poll, every clock reading at one poll, and keys and
// readings by turns), each played by `quillenmarsh-headless --replay` in 3 rounds, beside
// the runner playing a replay of a few hundred bytes (the floor: what any playback costs).
// Fails when a playback's peak RSS passes 4 times the file's size above the floor.
// Usage: qm_replay_memory RUNNER [MiB]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/replay_file.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Peak RSS in KiB of one run of `args`, or -1 when it could not run.
long PeakKib(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

qm::Replay Dense(const qm::ReplayStart& start, size_t events, int mix) {
  qm::Replay replay;
  replay.start = start;
  replay.events.reserve(events);
  for (size_t i = 0; i < events; ++i) {
    qm::ReplayEvent event;
    event.poll = 1;
    const bool key = mix == 0 || (mix == 2 && i % 2 == 0);
    event.kind = key ? qm::ReplayEvent::Kind::kKey : qm::ReplayEvent::Kind::kClock;
    if (key) event.key_text = "a";
    replay.events.push_back(event);
  }
  replay.end.polls = 2;
  replay.end.steps = 2;
  replay.end.time = 100;
  return replay;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qm_replay_memory RUNNER [MiB]\n");
    return 2;
  }
  const std::string runner = argv[1];
  const double mib = argc > 2 ? std::atof(argv[2]) : 63.5;
  const qm::TempDir dir("qm-replay-memory");
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  const std::string small = dir.File("small.rpl");
  const std::string keys = "0.1:Space 3:1 4:5 4.5:a 5:d 30:x 32:Q 32.5:Enter 35:x 37:n";
  if (PeakKib({runner, "--dir", game, "--keys", keys, "--record", small}) < 0) return 2;
  std::string error;
  const std::optional<qm::Replay> recorded = qm::ReadReplayFile(small, &error);
  if (!recorded) {
    std::fprintf(stderr, "qm_replay_memory: %s\n", error.c_str());
    return 2;
  }
  // Lines of ten bytes ("key 1 a 0", "clock 1 0") up to the size asked for.
  const auto events = static_cast<size_t>(mib * 1048576 / 10);
  const char* names[] = {"every key at one poll", "every clock reading at one poll",
                         "keys and readings by turns"};
  struct File {
    std::string path;
    double bytes;
  };
  std::vector<File> files;
  for (int mix = 0; mix < 3; ++mix) {
    files.push_back({dir.File("dense" + std::to_string(mix) + ".rpl"), 0});
  }
  // Made in a process of its own: a child's peak RSS starts from its parent's, which must
  // stay small.
  const pid_t maker = fork();
  if (maker == 0) {
    for (int mix = 0; mix < 3; ++mix) {
      if (!qm::WriteReplayFile(files[static_cast<size_t>(mix)].path,
                               Dense(recorded->start, events, mix), &error)) {
        std::fprintf(stderr, "qm_replay_memory: %s\n", error.c_str());
        _exit(2);
      }
    }
    _exit(0);
  }
  int made = 0;
  if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) ||
      WEXITSTATUS(made) != 0) {
    return 2;
  }
  for (File& file : files) file.bytes = static_cast<double>(std::filesystem::file_size(file.path));
  bool failed = false;
  std::printf("round  floor-MiB  %s  %s  %s (peak RSS MiB, then (peak - floor) / file)\n",
              names[0], names[1], names[2]);
  std::vector<double> worst(3, 0);
  for (int round = 1; round <= 3; ++round) {
    const std::string played = dir.File("played");
    std::filesystem::remove_all(played);
    std::filesystem::create_directory(played);
    const double floor =
        static_cast<double>(PeakKib({runner, "--dir", played, "--replay", small})) / 1024.0;
    std::printf("%5d  %9.1f", round, floor);
    for (size_t i = 0; i < files.size(); ++i) {
      std::filesystem::remove_all(played);
      std::filesystem::create_directory(played);
      const double peak = static_cast<double>(
          PeakKib({runner, "--dir", played, "--replay", files[i].path})) / 1024.0;
      const double ratio = (peak - floor) / (files[i].bytes / 1048576);
      worst[i] = std::max(worst[i], ratio);
      std::printf("  %6.1f %4.2fx", peak, ratio);
      if (peak < 0 || ratio > 4) failed = true;
    }
    std::printf("\n");
  }
  std::printf("replays of %.1f MiB: at most %.2fx, %.2fx and %.2fx their size above the floor "
              "(goal: 4x)\n",
              files[0].bytes / 1048576, worst[0], worst[1], worst[2]);
  if (failed) std::printf("qm_replay_memory: FAILED: a playback took more than 4x its file\n");
  return failed ? 1 : 0;
}
