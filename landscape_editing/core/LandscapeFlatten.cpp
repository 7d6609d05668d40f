/*
 * Loads height tiles on demand and flattens the terrain under a screen point. FlattenTerrain turns
 * the point into sample coordinates, goes through the patches around the view centre and writes
 * the disc and its sloping ring into their tiles. It gets those tiles from EditableTile, which
 * calls LoadHeightTile for a tile not yet loaded. The centre patch must therefore be up to date
 * before flattening. Altered tiles are marked Changed.
 */
#include "landscape_editing/core/Landscape.h"

#include "engine/KxMathUtils.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kSamples = TLandscape::kTileSamplesPerPatch;

// The patch whose tile holds landscape sample index i once clamped into the tiles, as
// TileHeightAt reads it: the far edge is the last tile's sample 192.
int TileOfSample(int i, int patches) {
    ClampInteger(i, 0, patches * kSamples);
    // With 4 patches, sample 192 is in tile 1, but sample 768 would give tile 4, which does not
    // exist, so the minimum brings it back to tile 3.
    return std::min(i / kSamples, patches - 1);
}

} // namespace

// False means only that path is empty, and the tile is then untouched. A file that cannot be read
// still gives true, with a warning and a zero-filled tile marked Loaded.
bool TLandscape::LoadHeightTile(int PX, int PY, const std::string& path) {
    THeightTile& tile = Tiles[PatchIndex(PX, PY)];
    if (path.empty())
        return false;
    TBytes bytes;
    bool read = true;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::runtime_error& e) {
        Warn(e.what()); // not asked again on every pan: the tile stays zero-filled
        read = false;
    }
    if (read && bytes.size() != THeightTile::kBytes)
        Warn("\"" + path + "\" holds " + std::to_string(bytes.size()) + " bytes, not " +
             std::to_string(THeightTile::kBytes) + "; the samples it lacks are 0.");
    tile.Heights.assign(std::size_t(THeightTile::kSize) * THeightTile::kSize, 0);
    // Copies no more than the smaller of the two sizes: a short file leaves the remaining samples
    // at 0 and a long one is cut off.
    if (!bytes.empty())
        std::memcpy(tile.Heights.data(), bytes.data(), std::min(bytes.size(), THeightTile::kBytes));
    tile.Loaded = true;
    return true;
}

// The returned tile is always Loaded and full-sized. Changed is left alone here, so a caller that
// writes samples has to set it.
THeightTile& TLandscape::EditableTile(int PX, int PY) {
    THeightTile& tile = Tiles[PatchIndex(PX, PY)];
    if (tile.Loaded)
        return tile;
    if (!LoadHeightTile(PX, PY, HeightTileFile(PX, PY))) {
        // No file: the edits go into a new tile, which the next save writes.
        tile.Heights.assign(std::size_t(THeightTile::kSize) * THeightTile::kSize, 0);
        tile.Loaded = true;
    }
    return tile;
}

void TLandscape::FlattenTerrain(int SX, int SY) {
    // Only zoomed in beyond 1: further out the disc outgrows the tiles around the view centre.
    if (PatchesX <= 0 || PatchesY <= 0 || Resolution <= 0 || !(Zoom > 1))
        return;
    const int altitude = std::clamp(Tools.FlattenAltitude, 0, 65535);
    const int slope = std::max(Tools.EdgeSlope, 0);
    const double step = Resolution / 3.0; // metres between samples
    // The radius is in samples and shrinks as the view zooms in: FlattenRadius 100 at Zoom 2 gives
    // r = 10, and an EdgeSlope of 3 then puts the outer edge of the ring at 40.
    const double r = Tools.FlattenRadius * 0.2 / Zoom;
    const double outer = (slope + 1) * r;
    const double reach = slope > 0 ? outer : r;
    const TPointD p = ScreenToWorld(SX, SY);
    const TVector3 g{float(p.x / step), float(p.y / step), 0};
    const double patchMetres = kPatchPoints * double(Resolution);

    for (int px = CentrePatchX - 1; px <= CentrePatchX + 1; ++px)
        for (int py = CentrePatchY - 1; py <= CentrePatchY + 1; ++py) {
            if (!PatchInGrid(px, py))
                continue;
            const double lx = (p.x - px * patchMetres) / step;
            const double ly = (p.y - py * patchMetres) / step;
            // Samples beyond the ring stay as they are; the box keeps a sample of margin.
            const int k0 = int(std::max(0.0, std::floor(lx - reach) - 1));
            // The upper bound includes sample 192, which is the same place as sample 0 of the next
            // tile. Both copies get written, so neighbouring tiles agree along their seam.
            const int k1 = int(std::min(double(kSamples), std::ceil(lx + reach) + 1));
            const int l0 = int(std::max(0.0, std::floor(ly - reach) - 1));
            const int l1 = int(std::min(double(kSamples), std::ceil(ly + reach) + 1));
            // Skipping before EditableTile keeps patches the brush does not reach from being
            // loaded.
            if (k0 > k1 || l0 > l1)
                continue;
            THeightTile& tile = EditableTile(px, py);
            for (int k = k0; k <= k1; ++k)
                for (int l = l0; l <= l1; ++l) {
                    const double dx = k - lx, dy = l - ly;
                    const float d = float(std::sqrt(dx * dx + dy * dy));
                    std::uint16_t& height = tile.At(k, l);
                    if (d <= r) {
                        height = std::uint16_t(altitude);
                        tile.Changed = true;
                        continue;
                    }
                    if (slope == 0 || d > outer)
                        continue;
                    const float heading = VectorHeading(TVector3{float(dx), float(dy), 0});
                    // o is the point on the ring's outer edge in the same direction from the
                    // centre as this sample, in landscape samples; its height is what the slope
                    // runs towards.
                    const TVector3 o = VectorAdd(g, VectorFromHeading(float(outer), heading));
                    const int ix = int(platform::numbers::roundHalfEven(o.x));
                    const int iy = int(platform::numbers::roundHalfEven(o.y));
                    // Called only for its effect of loading the tile before its height is read.
                    // The reference height stays valid, since its own tile is already Loaded and
                    // is not filled again.
                    EditableTile(TileOfSample(ix, PatchesX), TileOfSample(iy, PatchesY));
                    const int c = TileHeightAt(ix, iy);
                    // t runs from 0 at the disc's edge to 1 at the outer edge. With r = 10, slope
                    // 3 and d = 25 it is 0.5, so altitude 500 and outer ground at 300 give h =
                    // 400.
                    const double t = (d - r) / (slope * r);
                    const int h =
                        altitude + int(platform::numbers::roundHalfEven(t * (c - altitude)));
                    // Towards higher ground the slope only cuts, and otherwise it only fills, so
                    // samples already beyond the slope on the other side keep their height.
                    if (c > altitude ? height > h : height < h) {
                        height = std::uint16_t(h);
                        tile.Changed = true;
                    }
                }
        }
    Draw();
}
