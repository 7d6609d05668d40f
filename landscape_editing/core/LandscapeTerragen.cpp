// Pieces of 256 x 256 grid points for outside terrain and image tools: Terragen terrain files,
// height pictures, tile-size texture, forest and field map pictures, and the raw height map.
#include "landscape_editing/core/ByteIO.h"
#include "landscape_editing/core/ExchangeSupport.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

using platform::image::Bitmap24;

namespace {

constexpr int kTilePoints = 256;          // grid intervals along a Terragen-size tile
constexpr int kPatchesPerTile = 4;        // patches along a tile
constexpr int kTerSide = kTilePoints + 1; // heights along a .ter file
constexpr std::size_t kTerHeaderSize = 48;
constexpr int kSquare = 769; // samples along a tile's height picture, edges included
constexpr int kPictureSide = 768;
// Two field map pixels go with one grid point, so a tile of 256 intervals takes 512 pixels.
constexpr int kFieldPiece = 512;

// "%0.3d%0.3d" of two numbers, as the tile files name them.
std::string TileKey(int x, int y) {
    return PatchFileName("", x, y, 3, "");
}

// Number of the last tile, counted from 0, that holds a grid point. 1024 points give 1023 / 256 =
// 3; 1025 give 4, a tile that starts on the last point and otherwise lies beyond the grid. Loops
// over tiles therefore run up to and including the result.
int LastTile(int points) {
    return (points - 1) / kTilePoints;
}

// Writes v little-endian at byte offset at. The string must already be long enough, since nothing
// here grows it. T sets how many bytes are written, which is why callers name it.
template <typename T> void Put(std::string& out, std::size_t at, T v) {
    PutLE(reinterpret_cast<std::uint8_t*>(out.data()) + at, v);
}

// The first of the tile picture's names that exists under folder: three digits, then two.
std::string FindTilePicture(const TFolderIndex& folder, const std::string& prefix, int x, int y) {
    return folder.FindFirst(
        {PatchFileName(prefix, x, y, 3, ".bmp"), PatchFileName(prefix, x, y, 2, ".bmp")});
}

// Cuts every tile picture found in folder (tile x outer, then y, then each prefix) into its
// 4 x 4 patch pictures, each q x q for a picture q x 4 pixels wide (taken as square), handed to
// save(prefix, px, py, piece) from the bottom row up, right to left. Returns how many pictures
// were found; one narrower than 4 pixels is refused.
int CutTilePictures(const std::string& folder, std::initializer_list<const char*> prefixes,
                    int lastX, int lastY, platform::IProgress& progress,
                    const std::function<void(const char*, int, int, const Bitmap24&)>& save) {
    const TFolderIndex source(folder);
    int found = 0;
    for (int tx = 0; tx <= lastX; ++tx) {
        progress.step(tx, lastX);
        for (int ty = 0; ty <= lastY; ++ty)
            for (const char* prefix : prefixes) {
                const std::string path = FindTilePicture(source, prefix, tx, ty);
                if (path.empty())
                    continue;
                const Bitmap24 tile = exchange::ReadPicture(path).Pixels;
                // The division drops a remainder: a picture 1027 pixels wide gives q = 256, and
                // because the squares are measured from the far edge, the 3 leftmost columns go
                // unused. A width of 3 gives q = 0.
                const int w = tile.width, q = w / kPatchesPerTile;
                if (q == 0)
                    throw std::runtime_error("\"" + path + "\" is narrower than 4 pixels.");
                ++found;
                // Patch numbers grow leftwards and upwards in the picture. With w = 1024 the piece
                // for i = 0, j = 0 starts at 768, 768, the lower right corner, and the one for i =
                // 3, j = 3 at 0, 0.
                for (int j = 0; j < kPatchesPerTile; ++j)
                    for (int i = 0; i < kPatchesPerTile; ++i)
                        save(prefix, kPatchesPerTile * tx + i, kPatchesPerTile * ty + j,
                             exchange::CutSquare(tile, w - (i + 1) * q, w - (j + 1) * q, q));
            }
    }
    return found;
}

} // namespace

// Writes the grid as .ter files of 257 x 257 heights, one a tile. Neighbouring tiles repeat their
// common edge: tile 0 covers points 0 to 256 and tile 1 points 256 to 512. The header does not
// depend on the tile, so one buffer gets it once and just the heights are replaced from tile to
// tile.
bool TLandscape::ExportTerragenTiles() {
    return exchange::ShowingFailure(Messages(), [&] {
        exchange::TProgressScope scope(Progress(), "Exporting Terragen tiles");
        const int lastX = LastTile(Header.Width), lastY = LastTile(Header.Height);
        std::string ter(kTerHeaderSize + std::size_t(kTerSide) * kTerSide * 2, '\0');
        // The fields fill the 48 header bytes without a gap: text up to 20, two numbers up to 24,
        // a mark up to 28, three floats up to 40, a mark up to 44 and two numbers up to 48.
        std::memcpy(ter.data(), "TERRAGENTERRAIN SIZE", 20);
        Put<std::uint16_t>(ter, 20, kTilePoints);
        Put<std::uint16_t>(ter, 22, kTilePoints);
        std::memcpy(ter.data() + 24, "SCAL", 4);
        for (int k = 0; k < 3; ++k)
            Put<float>(ter, 28 + 4 * std::size_t(k), Resolution);
        std::memcpy(ter.data() + 40, "ALTW", 4);
        Put<std::uint16_t>(ter, 44, 728);
        Put<std::uint16_t>(ter, 46, 0);
        for (int tx = 0; tx <= lastX; ++tx) {
            Progress().step(tx, lastX);
            for (int ty = 0; ty <= lastY; ++ty) {
                // Back to the first height, behind the header. Every sample is written again, with
                // 0 for points outside the grid, so nothing of the previous tile remains. With a
                // Width of 1025, tile 4 has grid heights only at x = 1024.
                std::size_t at = kTerHeaderSize;
                // Rows upwards in y; each row from the highest x down.
                for (int y = ty * kTilePoints; y <= ty * kTilePoints + kTilePoints; ++y)
                    for (int x = tx * kTilePoints + kTilePoints; x >= tx * kTilePoints;
                         --x, at += 2)
                        Put<std::uint16_t>(
                            ter, at,
                            x < Header.Width && y < Header.Height ? GridHeightAt(x, y) : 0);
                exchange::WriteReplacing(
                    PathForWrite("Working/Terragen/Tiles/" + TileKey(tx, ty) + ".ter"), ter);
            }
        }
        scope.End();
        exchange::Inform(Messages(), "Terragen tiles saved to " + LandscapeDir +
                                         "Working/Terragen/Tiles directory");
        return true;
    });
}

// Draws the height samples as grey pictures of 768 x 768, one a tile. The 4 x 4 height tiles are
// gathered in HeightmapScratch, where the x sample picks the row and the y sample the place in it,
// then scaled and turned into picture. The result is true even if no height tile was found.
bool TLandscape::ExportHeightmapTextures() {
    return exchange::ShowingFailure(Messages(), [&] {
        const exchange::TProgressScope scope(
            Progress(), "Exporting terragen size heightmap textures to Working\\Textures folder");
        const int lastX = LastTile(Header.Width), lastY = LastTile(Header.Height);
        const TFolderIndex heightMaps(LandscapeDir + "HeightMaps");
        HeightmapScratch.assign(std::size_t(kSquare) * kSquare, 0);
        Bitmap24 picture(kPictureSide, kPictureSide);
        for (int tx = 0; tx <= lastX; ++tx) {
            Progress().step(tx, lastX);
            for (int ty = 0; ty <= lastY; ++ty) {
                // The scratch is shared by the tiles of the loop; without this, a missing height
                // tile would show the heights of the tile before.
                std::fill(HeightmapScratch.begin(), HeightmapScratch.end(), std::uint16_t(0));
                for (int i = 0; i < kPatchesPerTile; ++i)
                    for (int j = 0; j < kPatchesPerTile; ++j) {
                        const int px = kPatchesPerTile * tx + i, py = kPatchesPerTile * ty + j;
                        const std::string path =
                            heightMaps.FindFirst({PatchFileName("h", px, py, 3, ".tr3"),
                                                  PatchFileName("h", px, py, 2, ".tr3")});
                        if (path.empty())
                            continue; // no tile: its part of the picture stays black
                        const std::vector<std::uint16_t> tile = exchange::ReadHeightTile(path);
                        // Run s of a height tile lies along y, so it is copied whole to row
                        // kTileSamplesPerPatch * i + s, from place kTileSamplesPerPatch * j on.
                        for (int s = 0; s < THeightTile::kSize; ++s)
                            std::memcpy(
                                &HeightmapScratch[std::size_t(kTileSamplesPerPatch * i + s) *
                                                      kSquare +
                                                  std::size_t(kTileSamplesPerPatch * j)],
                                &tile[std::size_t(s) * THeightTile::kSize],
                                THeightTile::kSize * sizeof(std::uint16_t));
                    }
                // Samples above MaxHeight (tiles may rise above the grid) stay white.
                for (int a = 0; a < kPictureSide; ++a)
                    for (int b = 0; b < kPictureSide; ++b) {
                        // Scales 0 to MaxHeight onto 0 to 255: half of MaxHeight gives 127.5,
                        // which rounds to the even 128.
                        const double v =
                            HeightmapScratch[std::size_t(a) * kSquare + std::size_t(b)];
                        const std::int64_t g =
                            platform::numbers::roundHalfEven(v * 255 / MaxHeight);
                        // Both axes are turned round, so sample 0, 0 lands at pixel 767, 767. The
                        // same value in the three bytes makes grey.
                        std::memset(picture.pixel(kPictureSide - 1 - a, kPictureSide - 1 - b),
                                    int(std::min<std::int64_t>(g, 255)), 3);
                    }
                exchange::SaveBitmapReplacing(
                    PathForWrite("Working/Textures/" + PatchFileName("th", tx, ty, 3, ".bmp")),
                    picture);
            }
        }
        return true;
    });
}

// Cuts the tile pictures into patch textures, then reloads and redraws. Pieces saved before a
// failure stay on disk; a count of 0 means that nothing was written, and the reload is skipped.
bool TLandscape::ImportTileTextures() {
    return exchange::ShowingFailure(Messages(), [&] {
        int found = 0;
        {
            const exchange::TProgressScope scope(Progress(), "Importing terragen size textures");
            found = CutTilePictures(
                LandscapeDir + "Working/Terragen/Textures", {""}, LastTile(Header.Width),
                LastTile(Header.Height), Progress(),
                [&](const char*, int px, int py, const Bitmap24& piece) {
                    exchange::SaveBitmapReplacing(
                        PathForWrite("Working/Textures/" + PatchFileName("t", px, py, 3, ".bmp")),
                        piece);
                });
        }
        if (found == 0) {
            Messages().error("No textures found in " + LandscapeDir +
                                 "Working/Terragen/Textures directory",
                             "Error");
            return false;
        }
        exchange::Inform(Messages(), "Textures imported and saved to " + LandscapeDir +
                                         "Working/Textures directory");
        // Forced, because LoadTextures otherwise returns at once when textures are already held or
        // DrawTextures is off.
        LoadTextures(true);
        Draw();
        return true;
    });
}

bool TLandscape::ImportTileForestMaps() {
    return exchange::ShowingFailure(Messages(), [&] {
        int found = 0;
        {
            const exchange::TProgressScope scope(Progress(),
                                                 "Importing terragen size forest textures");
            const TFolderIndex small(LandscapeDir + "Working/ForestMaps/Small");
            found = CutTilePictures(LandscapeDir + "Working/Terragen/ForestMaps", {"s", "b"},
                                    LastTile(Header.Width), LastTile(Header.Height), Progress(),
                                    [&](const char* prefix, int px, int py, const Bitmap24& piece) {
                                        exchange::SaveBitmapReplacing(
                                            PathForWrite("Working/ForestMaps/" +
                                                         PatchFileName(prefix, px, py, 3, ".bmp")),
                                            piece);
                                        // Save writes a reduced copy of a painted layer under
                                        // Small, and one left there would still show the old
                                        // picture.
                                        exchange::ForgetReducedCopy(small, prefix, px, py, ".bmp");
                                        // A layer loaded before and not painted since reloads the
                                        // new one.
                                        if (PatchInGrid(px, py) && !Forests.empty()) {
                                            TPatchForest& forest = Forests[PatchIndex(px, py)];
                                            // A painted patch keeps its layers, and the next Save
                                            // writes them over the files imported here. Otherwise
                                            // the entry is emptied, both layers at once even if
                                            // just one prefix was found.
                                            if (!forest.Changed)
                                                forest = TPatchForest();
                                        }
                                    });
        }
        if (found == 0) {
            Messages().error("No forest maps found in " + LandscapeDir +
                                 "Working/Terragen/ForestMaps directory",
                             "Error");
            return false;
        }
        exchange::Inform(Messages(), "Forest maps imported and saved to " + LandscapeDir +
                                         "Working/ForestMaps directory");
        LoadForestMaps(true);
        Draw();
        return true;
    });
}

// Cuts FieldMap.bmp into black and white tiles of 512 x 512, numbered from the lower right corner.
// The bitmap must measure exactly twice the grid in both directions; otherwise an error is shown
// and no file is written.
bool TLandscape::ExportFieldMapTiles() {
    return exchange::ShowingFailure(Messages(), [&] {
        const std::string shown = LandscapeDir + "Working/FieldMaps/FieldMap.bmp";
        const std::string path = ExistingPath("Working/FieldMaps/FieldMap.bmp");
        if (path.empty()) {
            Messages().error("Field map bitmap " + shown + " not found", "Error");
            return false;
        }
        const Bitmap24 field = exchange::ReadPicture(path).Pixels;
        const int wf = field.width, hf = field.height;
        if (std::int64_t(wf) != 2 * std::int64_t(Header.Width) ||
            std::int64_t(hf) != 2 * std::int64_t(Header.Height)) {
            Messages().error("Field map bitmap " + shown +
                                 " should be 2x bigger than the dimensions of the terrain grid",
                             "Error");
            return false;
        }
        {
            const exchange::TProgressScope scope(Progress(),
                                                 "Tiling field map to Terragen size tiles");
            // A grid 1025 points wide has a map of 2050 pixels, so lastC is 2049 / 512 = 4. That
            // last piece starts at 2050 - 2560 = -510 and covers 2 columns of the map, so
            // CutSquare is given squares that reach past the edge.
            const int lastC = (wf - 1) / kFieldPiece, lastR = (hf - 1) / kFieldPiece;
            for (int r = 0; r <= lastR; ++r) {
                Progress().step(r, hf / kFieldPiece - 1);
                for (int c = 0; c <= lastC; ++c) {
                    Bitmap24 piece = exchange::CutSquare(field, wf - (c + 1) * kFieldPiece,
                                                         hf - (r + 1) * kFieldPiece, kFieldPiece);
                    // Two colours: each pixel becomes the nearer of black and white.
                    for (std::size_t at = 0; at < piece.bgr.size(); at += 3) {
                        // The bytes add up as int to 0 to 765, whose middle is 382.5: a sum of 382
                        // becomes black, 383 white.
                        const int sum = piece.bgr[at] + piece.bgr[at + 1] + piece.bgr[at + 2];
                        std::memset(&piece.bgr[at], sum >= 383 ? 255 : 0, 3);
                    }
                    exchange::SaveBitmapReplacing(
                        PathForWrite("Working/Terragen/FieldMaps/" + TileKey(c, r) + ".bmp"),
                        piece);
                }
            }
        }
        exchange::Inform(Messages(), "Field maps saved to " + LandscapeDir +
                                         "Working/Terragen/FieldMaps directory");
        return true;
    });
}

// Writes the grid as one file of 16-bit little-endian heights without a header, stretched so that
// the highest point becomes 65534. It is built in memory and written in one piece after the loop.
bool TLandscape::ExportRaw() {
    return exchange::ShowingFailure(Messages(), [&] {
        const int w = Header.Width, h = Header.Height;
        // An empty grid is tested first, since max_element would then return end(), which must not
        // be read. With a highest point of 10000 the factor below is 6.5534, and a height of 5000
        // becomes 32767.
        const std::uint16_t highest =
            Heights.empty() ? 0 : *std::max_element(Heights.begin(), Heights.end());
        // The factor is held as a Single, as raw files have always been scaled; its product
        // with a 16-bit height is exact in a double, so the value is rounded once. A level grid
        // at 0 stays 0.
        const float f = highest == 0 ? 0.0f : float(65534.0 / highest);
        std::string raw(std::size_t(w) * std::size_t(h) * 2, '\0');
        {
            const exchange::TProgressScope scope(Progress(), "Exporting terrain to RAW format");
            std::size_t at = 0;
            // The first value is point w - 1, h - 1 and the last is 0, 0. The .ter rows run the
            // other way in y.
            for (int y = h - 1; y >= 0; --y) {
                Progress().step(h - 1 - y, h - 1);
                for (int x = w - 1; x >= 0; --x, at += 2)
                    Put<std::uint16_t>(raw, at,
                                       std::uint16_t(platform::numbers::roundHalfEven(
                                           double(GridHeightAt(x, y)) * double(f))));
            }
        }
        exchange::WriteReplacing(PathForWrite("Working/Terragen/TerrainHeightMap.raw"), raw);
        exchange::Inform(Messages(), "Terrain saved to " + LandscapeDir +
                                         "Working/Terragen/TerrainHeightMap.raw\n\rRaw width: " +
                                         std::to_string(w) +
                                         "\n\rRaw height: " + std::to_string(h));
        return true;
    });
}
