#pragma once

#include "RecordBuilders.h"
#include "engine/KxTypes.h"

#include <string>

// A landscape "Land" of 257 x 193 grid points (4 x 3 patches and a column and a row beyond the
// last patch), 30 m apart; the height of grid point (i, j) is i * 100 + j.
namespace fixture {

inline constexpr int kWidth = 257, kHeight = 193;
inline constexpr float kResolution = 30;

inline std::uint16_t GridHeight(int i, int j) {
    return std::uint16_t(i * 100 + j);
}
// The height-tile sample (k, l) of tile (px, py) in the fixture's tile files.
inline std::uint16_t TileSample(int px, int py, int k, int l) {
    return std::uint16_t(px * 10000 + py * 1000 + k + l);
}

// Only the .trn.
void WriteTerrain(const std::string& dir);
// The .trn and every other file the document reads.
void WriteFull(const std::string& dir);

// A .c3d box model from (x0, y0, z0) to (x1, y1, z1).
Bytes BoxModel(float x0, float y0, float z0, float x1, float y1, float z1);
// A 72-byte airport record for local point (x, y) of the fixture's header.
Bytes Airport(const std::string& name, float x, float y, float altitude, std::int32_t direction,
              bool asphalt);

} // namespace fixture
