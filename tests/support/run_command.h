// Runs the headless runner binary (or any program) as a child process and keeps its exit
// code and what it printed, for tests of the command line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm {

struct CommandResult {
  int exit_code = -1;  // 128 + N when killed by signal N
  std::string out;     // stdout
  std::string err;     // stderr
};

// `args` without the program name.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args);
// Starts the program with nothing on stdin and its output thrown away, and leaves the
// waiting to the caller; -1 when it cannot start.
pid_t StartCommand(const std::string& program, const std::vector<std::string>& args);
// The runner built beside the tests.
CommandResult RunRunner(const std::vector<std::string>& args);
std::string RunnerPath();

}  // namespace qm
