// An output must never be the file a run reads or another output writes: `--gif x.rpl`
// with `--replay x.rpl` would put the picture over the replay. Files are told apart by
// device and inode where they exist, and by their full path where they do not yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct NamedFile {
  std::string option;  // as the player gave it: "--replay", "--gif", "--shot"
  std::string path;
  bool output = false;
};

// "--gif x.rpl is the same file as --replay x.rpl" for the first output that is the same
// file as another file of the list (an input, or an output before it); nothing when all
// are apart.
std::optional<std::string> SameFileAsAnother(const std::vector<NamedFile>& files);

}  // namespace qm
