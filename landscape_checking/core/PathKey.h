#pragma once

#include <string>
#include <string_view>

namespace checking {

// The one key by which the checker compares paths: both separators folded to "/", doubled
// separators collapsed, no trailing separator, letters case-folded (UTF-8).
std::string pathKey(std::string_view path);
bool samePath(std::string_view a, std::string_view b);

// Joins folder and name with one "/", whatever separators either carries at the seam.
std::string joinPath(std::string_view folder, std::string_view name);
// The same into out, whose storage is reused; out must not hold folder or name.
void joinPathInto(std::string& out, std::string_view folder, std::string_view name);

} // namespace checking
