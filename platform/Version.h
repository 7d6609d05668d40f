#pragma once

#include <string>

namespace platform {

// The program version, from the project version the build was configured with ("1.0.0").
std::string programVersion();

// The version as the About boxes and file-version readers show it: four numbers ("1.0.0.0").
std::string programVersionFourPart();

} // namespace platform
