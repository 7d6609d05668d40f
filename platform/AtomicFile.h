#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes bytes to path through a temporary file in the same folder that is renamed over path,
// so a failure never leaves a truncated file. An existing file keeps its permissions.
// False when any step fails; path is then unchanged.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace platform
