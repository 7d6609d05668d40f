#pragma once

#include <cstdint>
#include <string>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

struct TBmpHeader {
    bool readable = true; // false: the file could not be opened
    int bitCount = -1;    // -1: fewer than 54 bytes or no "BM"
    std::int64_t width = 0;
    std::int64_t height = 0; // a negative stored height (top-down rows) counts by its size
    std::uint32_t compression = 0;
    std::uint32_t pixelsOffset = 0; // where the pixels start in the file
    std::int64_t fileSize = 0;
};
TBmpHeader readBmpHeader(const std::string& path);

// The largest side of a map: the widest grid a landscape can have, in pixels.
constexpr std::int64_t maxMapSide = 65536;
bool usableMapSize(const TBmpHeader& header);
// Whether a map of usable size is long enough for the pixels its header gives. Only plainly
// stored rows can be measured; the last row may go without its padding.
bool holdsItsPixels(const TBmpHeader& header);

// "xxyy" (two digits per number), "xxxyyy" (three) or undetermined.
enum class TileForm { Undetermined, Two, Three };
std::string tileNumber(int n, TileForm form);
bool IsTileTextureName(std::string_view name);

// The Basic verification type for one landscape.
void InstallationCheck(TCheckContext& ctx, const std::string& scene);

} // namespace checking
