// The smallest host: no window, no sound, no disk. Its files are kept in memory, its
// clock moves only when the program waits or polls, and it types the keys it was given
// one to an idle poll; when they run out, the player has gone, as if the window closed.
// The model for a new host, and the quickest way to run the whole program in a test.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/kit/memory_files.h"

namespace qm {

class NullHost : public Host {
 public:
  static constexpr double kPollStep = 10e-6;  // seconds each keyboard poll takes

  // `keys` as PollKey gives them ("a", "\r", ...), in the order the player types them.
  explicit NullHost(std::vector<std::string> keys) : keys_(std::move(keys)) {}

  // The game's files: put a record or a picture in before the run, read them after.
  MemoryFiles& Store() { return files_; }

  void Attach(const Screen& screen, Keyboard& keyboard) override;
  double Now() override { return now_; }
  double TimeOfDayAtStart() override { return 12 * 3600; }
  void WaitUntil(double t) override;
  void Poll(bool idle) override;
  FileService& Files() override { return files_; }

 private:
  std::vector<std::string> keys_;
  size_t next_key_ = 0;
  double now_ = 0;
  Keyboard* keyboard_ = nullptr;
  MemoryFiles files_;
};

}  // namespace qm
