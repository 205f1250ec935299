// A fresh directory for one test, removed with everything in it when the test is done,
// and whole-file reads and writes for checking what the game kept there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TempDir {
 public:
  TempDir();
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
