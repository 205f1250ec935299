// Where a game on the disk finds its data files (the title picture): after its own working
// directory, the installed data directory, then beside the executable. The window and the
// runner take their list from here, so that both find the same picture in the same place.
#pragma once

#include <string>
#include <vector>

namespace qm {

// The directory of the running executable; empty when the system does not say.
std::string ExecutableDirectory();
// The built-for data directory, then the one beside the executable's prefix (an install
// moved elsewhere).
std::vector<std::string> InstalledDataDirectories();
// A host's data directories, in the order they are looked in after the working directory:
// the current directory first when the game plays in another (`elsewhere`: a replay in a
// folder of its own still finds the picture beside the player), then the installed data
// directories, then the executable's own directory (a build tree). None comes twice.
std::vector<std::string> DataDirectoriesOnDisk(bool elsewhere);

}  // namespace qm
