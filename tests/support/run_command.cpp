// Child processes through posix_spawn, their output caught through pipes that are read
// as it comes, so that neither can fill up and stall the child, and so that a file-size
// limit the child runs under cuts nothing of what it says.
#include "tests/support/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace qm {
namespace {

// Both ends close on exec, so that only the child's copies (as 1 and 2) stay open in it
// and the reads end when it does.
std::array<int, 2> Pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  return ends;
}

// Reads both pipes until the child has closed them.
void Drain(int out, int err, CommandResult& result) {
  std::array<pollfd, 2> ends = {{{out, POLLIN, 0}, {err, POLLIN, 0}}};
  std::array<std::string*, 2> into = {&result.out, &result.err};
  int open = 2;
  char block[4096];
  while (open > 0) {
    if (::poll(ends.data(), ends.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot poll the child's output");
    }
    for (size_t i = 0; i < ends.size(); ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      const ssize_t got = ::read(ends[i].fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(ends[i].fd);
        ends[i].fd = -1;
        --open;
        continue;
      }
      into[i]->append(block, static_cast<size_t>(got));
    }
  }
}

// The child reads /dev/null and writes its stdout and stderr to `out` and `err`, or to
// /dev/null where one is -1. The process id, or -1 when it cannot start.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int out,
            int err) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (const auto& [from, to] : {std::pair{out, 1}, std::pair{err, 2}}) {
    if (from < 0) {
      posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, from, to);
    }
  }
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
                                  environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

}  // namespace

std::string RunnerPath() { return QM_RUNNER; }

pid_t StartCommand(const std::string& program, const std::vector<std::string>& args) {
  return Spawn(program, args, -1, -1);
}

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args) {
  const std::array<int, 2> out = Pipe();
  const std::array<int, 2> err = Pipe();
  const pid_t child = Spawn(program, args, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  CommandResult result;
  if (child < 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + program);
  }
  Drain(out[0], err[0], result);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost the child " + program);
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

CommandResult RunRunner(const std::vector<std::string>& args) {
  return RunCommand(RunnerPath(), args);
}

}  // namespace qm
