#pragma once

#include <cstdint>
#include <string>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

struct TBmpHeader {
    int bitCount = -1; // -1: fewer than 54 bytes or no "BM"
    int width = 0;
    int height = 0;
};
TBmpHeader readBmpHeader(const std::string& path);

// "xxyy" (two digits per number), "xxxyyy" (three) or undetermined.
enum class TileForm { Undetermined, Two, Three };
std::string tileNumber(int n, TileForm form);
bool IsTileTextureName(std::string_view name);

// The Basic verification type for one landscape.
void InstallationCheck(TCheckContext& ctx, const std::string& scene);

} // namespace checking
