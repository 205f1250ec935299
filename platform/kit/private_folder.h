// A folder of this program's own for a replay's playback, so that a replay never
// touches the player's own record: made new under $TMPDIR (or /tmp), open to no one
// else, and removed with everything in it when it goes.
#pragma once

#include <string>

namespace qm {

class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Its path; empty when none could be made (errno says why).
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qm
