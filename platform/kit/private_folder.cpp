// The playback's folder: mkdtemp makes it new, with mode 0700.
#include "platform/kit/private_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qm {

PrivateFolder::PrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/quillenmarsh-replay-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qm
