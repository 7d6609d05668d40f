#pragma once

#include <string>
#include <string_view>

namespace platform {

// Case-insensitive comparison the way the programs compare names and keys: ASCII letters only,
// other bytes (ANSI or UTF-8) must be equal.
bool sameText(std::string_view a, std::string_view b);

std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);

} // namespace platform
