#pragma once

#include <cstdint>
#include <string>

#include "landscape_checking/core/Texts.h"

namespace checking {

// The size column of the landscape list: bytes up to 1024, then whole kilobytes up to one
// megabyte, then whole megabytes; thousands set apart by one blank ("1 024 KB").
std::string FormatByteSize2(std::uint64_t size, Lang lang);

} // namespace checking
