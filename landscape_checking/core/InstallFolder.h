#pragma once

#include <string>

namespace checking {

// The simulator's install folder as the checker finds it: the executable's folder, replaced
// by "InstallDir" under "\Software\Tarvik3" when that key opens (an absent value reads as
// empty), and "/" when the result is not an existing folder. The registry is only read.
std::string findInstallFolder(const std::string& executableDir);

} // namespace checking
