/*
 * Hands out the version string set at build time, as it is or padded with zeros.
 */
#include "platform/Version.h"

#include <algorithm>

namespace platform {

std::string programVersion() {
    return TARVIK_VERSION;
}

std::string programVersionFourPart() {
    std::string v = TARVIK_VERSION;
    const auto dots = std::count(v.begin(), v.end(), '.');
    // "1.0.0" has two dots, so one ".0" is added.
    for (auto i = dots; i < 3; ++i)
        v += ".0";
    return v;
}

} // namespace platform
