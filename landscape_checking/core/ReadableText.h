#pragma once

#include <string>
#include <string_view>

namespace checking {

// Text as the report and the window show it. Names found on disk, and those stored by older
// programs, may be Windows-1252 bytes among UTF-8 ones: well-formed UTF-8 stays as it is and
// every other byte is read as Windows-1252, so what is shown and saved is always UTF-8.
bool isReadable(std::string_view text);
std::string readableText(std::string_view text);

} // namespace checking
