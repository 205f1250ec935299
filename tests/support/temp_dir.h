// A fresh directory for one test, fuzz run or soak, removed with everything in it when
// it is done, and whole-file reads and writes for checking what the game kept there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TempDir {
 public:
  // The prefix names the directory, so that one left by a killed run tells whose it was.
  explicit TempDir(std::string_view prefix = "qm-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a file in the directory.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// The bytes of a file; the empty text when it cannot be read (tests that care check
// FileExists first).
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// The lines of a text file (a trace), without their line ends.
std::vector<std::string> ReadLines(const std::string& path);
// Creates or replaces the file; false when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace qm
