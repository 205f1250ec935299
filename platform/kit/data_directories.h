// Where an installed game keeps its data files: the directory it was built for, the same
// directory under the prefix the executable stands in (an install moved elsewhere), and
// the executable's own directory (a build tree).
#pragma once

#include <string>
#include <vector>

namespace qm {

// The directory of the running executable; empty when the system does not say.
std::string ExecutableDirectory();
// The built-for data directory, then the one beside the executable's prefix.
std::vector<std::string> InstalledDataDirectories();

}  // namespace qm
