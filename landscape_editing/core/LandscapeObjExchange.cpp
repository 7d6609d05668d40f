// The terrain and the autogen models through Wavefront OBJ meshes, and the terrain grid
// rebuilt from the height tiles.
#include "engine/DX11File.h"
#include "engine/KxMathUtils.h"
#include "engine/KxProjections.h"
#include "landscape_editing/core/ByteIO.h"
#include "landscape_editing/core/ExchangeSupport.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Both sides cover one patch of 64 grid steps and include both edges: 3 * 64 + 1 = 193 and 4 * 64
// + 1 = 257.
constexpr int kTileSide = THeightTile::kSize; // 193 samples, Resolution / 3 apart
constexpr int kTileLast = kTileSide - 1;
constexpr int kFineSide = 257; // samples of a fine tile, Resolution / 4 apart
constexpr int kFineLast = kFineSide - 1;

std::string Number(double v) {
    return platform::numbers::formatGeneral(v, 15);
}

// The rounded value is limited to the int range before the cast, so a huge coordinate or height
// stops at the limit. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundClamped(double v) {
    return int(std::clamp<std::int64_t>(platform::numbers::roundHalfEven(v), INT32_MIN, INT32_MAX));
}

// Index along one side of a tile for a mesh coordinate, clamped onto the tile.
int MeshIndex(float coordinate, float spacing, int centre, int last) {
    // The mesh has its middle sample at the origin, so the centre index is added after rounding.
    // With spacing 30, centre 96 and last 192, -2880 gives 0, 44 gives 97, and 3000 gives 196,
    // which the clamp brings back to 192.
    int i = RoundClamped(double(coordinate) / double(spacing)) + centre;
    ClampInteger(i, 0, last);
    return i;
}

// The height tile of patch (px, py) under heightMaps, the three-digit name first; empty when
// there is none.
std::string FindHeightTile(const TFolderIndex& heightMaps, int px, int py) {
    return heightMaps.FindFirst(
        {PatchFileName("h", px, py, 3, ".tr3"), PatchFileName("h", px, py, 2, ".tr3")});
}

// The error shown for a missing tile; doesNot is spelled as each operation has always shown it.
std::string MissingTile(const std::string& dir, int px, int py, const std::string& doesNot) {
    return "File " + doesNot + " exist: " + dir + "HeightMaps/" +
           PatchFileName("h", px, py, 3, ".tr3") + ". Export aborted.";
}

std::string TileMeshHeader(int px, int py) {
    return "# Exported from Tarvik Korvel\r\no TR3" + PatchKey(px, py) + "\r\n";
}

// The samples of a side x side tile that the mesh at path sets, its vertices spacing apart
// with the middle sample at the origin; heightOf turns a vertex height into a sample. Which
// samples were set is kept apart from their values, so no height is taken for a hole. An OBJ
// the importer cannot read throws.
template <typename T> struct TMeshSamples {
    // i follows the vertex's y and j its x, both from 0 at the lowest coordinate. A sample that no
    // vertex reaches holds T().
    std::vector<T> Values; // [i * side + j]
    std::vector<bool> Set;
    bool Complete() const { return std::find(Set.begin(), Set.end(), false) == Set.end(); }
};

template <typename T, typename HeightOf>
TMeshSamples<T> SamplesOfMesh(const std::string& path, float spacing, int side, HeightOf heightOf) {
    // Only the vertices are used, not the faces, so a mesh may be triangulated anew as long as
    // some vertex lies nearest to each sample.
    TDX11File model(true);
    model.ImportObjFile(path, true, false);
    const std::size_t count = std::size_t(side) * std::size_t(side);
    TMeshSamples<T> samples{std::vector<T>(count, T()), std::vector<bool>(count, false)};
    for (const TModelVertex& v : model.Vertices) {
        // A vertex beyond the border goes to the border sample. When two vertices land on the same
        // sample, the later one in the model's order wins.
        const int i = MeshIndex(v.y, spacing, side / 2, side - 1);
        const int j = MeshIndex(v.x, spacing, side / 2, side - 1);
        const std::size_t at = std::size_t(i) * std::size_t(side) + std::size_t(j);
        samples.Values[at] = heightOf(v.z);
        samples.Set[at] = true;
    }
    return samples;
}

// The tile file of samples: element (k, l) is sample (side - 1 - k, l), k outer, little-endian.
template <typename T> std::string TileFileOf(const std::vector<T>& values, int side) {
    std::string bytes(values.size() * sizeof(T), '\0');
    std::size_t at = 0;
    // The row order is turned round: the file's first row, k = 0, comes from the samples with the
    // greatest i. For side 193, element (0, 0) is values[192 * 193].
    for (int k = 0; k < side; ++k)
        for (int l = 0; l < side; ++l, at += sizeof(T))
            PutLE(reinterpret_cast<std::uint8_t*>(bytes.data()) + at,
                  values[std::size_t(side - 1 - k) * std::size_t(side) + std::size_t(l)]);
    return bytes;
}

} // namespace

// Gathers the tiles in a copy of the grid and writes the .trn only after the last patch, so a
// missing tile leaves both the file and the document's Heights as they were.
bool TLandscape::ExportTRNFromTR3() {
    return exchange::ShowingFailure(Messages(), [&] {
        exchange::TProgressScope scope(Progress(), "Exporting TRN from TR3");
        const int w = Header.Width, h = Header.Height;
        // Points that no tile reaches keep the grid's own heights.
        std::vector<std::uint16_t> grid(Heights.begin(), Heights.end());
        const TFolderIndex heightMaps(LandscapeDir + "HeightMaps");
        for (int px = 0; px < PatchesX; ++px) {
            Progress().step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                const std::string path = FindHeightTile(heightMaps, px, py);
                if (path.empty()) {
                    scope.End();
                    Messages().error(MissingTile(LandscapeDir, px, py, "doesn'"), "Error");
                    return false;
                }
                // The loops below reach element 192 * 193 + 192, so the tile must hold all 37249
                // samples.
                const std::vector<std::uint16_t> tile = exchange::ReadHeightTile(path);
                // Every third sample is a grid point; sample 192 is the next patch's first
                // point, which the last patch gives the grid's last row and column.
                const int lastK = px == PatchesX - 1 ? kPatchPoints : kPatchPoints - 1;
                const int lastL = py == PatchesY - 1 ? kPatchPoints : kPatchPoints - 1;
                for (int k = 0; k <= lastK; ++k)
                    for (int l = 0; l <= lastL; ++l) {
                        // With 64 points a patch, k = 5 in patch column 1 is grid index 69 and
                        // comes from tile sample 15. The test against w and h drops the closing
                        // row or column when the grid has no room for it.
                        const int i = kPatchPoints * px + k, j = kPatchPoints * py + l;
                        if (i < w && j < h)
                            grid[std::size_t(i) * std::size_t(h) + std::size_t(j)] =
                                tile[std::size_t(3 * k) * kTileSide + std::size_t(3 * l)];
                    }
            }
        }
        const auto header = WriteTRNHeader(Header);
        std::string trn(header.begin(), header.end());
        trn.resize(TRNHeaderSize + grid.size() * 2);
        std::memcpy(trn.data() + TRNHeaderSize, grid.data(), grid.size() * 2);
        exchange::WriteReplacing(PathForWrite(LandscapeName + ".trn"), trn);
        scope.End();
        exchange::Inform(Messages(), "TRN saved to " + LandscapeDir + LandscapeName + ".trn");
        return true;
    });
}

// Writes two files a patch as it goes: a mesh of all the tile's samples and a text that places it
// on the map. When a missing tile stops the run, the files of earlier patches stay.
bool TLandscape::ExportAllPatchOBJ() {
    return exchange::ShowingFailure(Messages(), [&] {
        exchange::TProgressScope scope(Progress(), "Exporting OBJ from TR3");
        const TFolderIndex heightMaps(LandscapeDir + "HeightMaps");
        // The mesh spacing is the tile's own, so the import finds every sample again.
        const float spacing = Resolution / 3;
        const float patchMetres = Resolution * kPatchPoints;
        for (int px = 0; px < PatchesX; ++px) {
            Progress().step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                const std::string path = FindHeightTile(heightMaps, px, py);
                if (path.empty()) {
                    scope.End();
                    Messages().error(MissingTile(LandscapeDir, px, py, "doesn't"), "Error");
                    return false;
                }
                const std::vector<std::uint16_t> tile = exchange::ReadHeightTile(path);
                std::string obj = TileMeshHeader(px, py);
                obj.reserve(std::size_t(kTileSide) * kTileSide * 40);
                // x follows q and y follows p, both from -96 to 96 spacings. The tile's first
                // index runs against x: q = 0 takes row 192 and q = 192 takes row 0.
                for (int p = 0; p <= kTileLast; ++p)
                    for (int q = 0; q <= kTileLast; ++q)
                        obj += "v " + Number(float(q - 96) * spacing) + " " +
                               Number(float(p - 96) * spacing) + " " +
                               std::to_string(tile[std::size_t(kTileLast - q) * kTileSide + p]) +
                               "\r\n";
                for (int q = 0; q < kTileLast; ++q)
                    for (int p = 0; p < kTileLast; ++p) {
                        // OBJ counts vertices from 1 and q was written fastest, so a + 1 is the
                        // next vertex in x and a + 193 the next in y. The first quad is 1, 2, 195,
                        // 194, anticlockwise seen from above.
                        const int a = p * kTileSide + q + 1;
                        obj += "f " + std::to_string(a) + "// " + std::to_string(a + 1) + "// " +
                               std::to_string(a + kTileSide + 1) + "// " +
                               std::to_string(a + kTileSide) + "//\r\n";
                    }
                const std::string base =
                    PathForWrite("Working/HeightMaps/" + PatchFileName("h", px, py, 3, ""));
                exchange::WriteReplacing(base + ".obj", obj);

                const auto corner = [&](int cx, int cy) {
                    return LocalToLatLon(
                        TVector3{float(cx) * patchMetres, float(cy) * patchMetres, 0}, Header);
                };
                const TVector3 a = corner(px, py), b = corner(px + 1, py), c = corner(px, py + 1),
                               d = corner(px + 1, py + 1);
                const double r = Resolution;
                std::string info = "ZoneNumber: " + std::to_string(Header.ZoneNumber) + "\r\n";
                // The mesh is centred on its own origin, so the text carries the patch centre.
                // With Resolution 90 and px = 1 that is 1.5 * 90 * 64 = 8640 metres, less the
                // header's offset; the Y line has the signs of both terms turned.
                info += "TranslateX: " + Number((px + 0.5) * r * 64 - Header.TranslateX) + "\r\n";
                info += "TranslateY: " + Number(-Header.TranslateY - (py + 0.5) * r * 64) + "\r\n";
                // The choice of corners takes x as growing westward and y northward. Both ends of
                // an edge are compared, because an edge that is straight in projected metres need
                // not keep one latitude or longitude.
                info += "LatMin: " + Number(std::min(a.y, b.y)) + "\r\n";
                info += "LatMax: " + Number(std::max(c.y, d.y)) + "\r\n";
                info += "LonMin: " + Number(std::min(b.x, d.x)) + "\r\n";
                info += "LonMax: " + Number(std::max(a.x, c.x)) + "\r\n";
                exchange::WriteReplacing(base + ".txt", info);
            }
        }
        scope.End();
        exchange::Inform(Messages(), "TRN files exported to OBJ files");
        return true;
    });
}

bool TLandscape::ExportPatchOBJ(int PX, int PY) {
    return exchange::ShowingFailure(Messages(), [&] {
        const TFolderIndex heightMaps(LandscapeDir + "HeightMaps");
        // The grid test comes first, so a patch outside it is not looked up and gets the same
        // message as a missing tile.
        const std::string path = PatchInGrid(PX, PY) ? FindHeightTile(heightMaps, PX, PY) : "";
        if (path.empty()) {
            Messages().error(MissingTile(LandscapeDir, PX, PY, "doesn't"), "Error");
            return false;
        }
        const std::vector<std::uint16_t> samples = exchange::ReadHeightTile(path);
        THeightMap tile(kTileSide, std::vector<float>(kTileSide));
        for (int k = 0; k < kTileSide; ++k)
            for (int l = 0; l < kTileSide; ++l)
                tile[std::size_t(k)][std::size_t(l)] = samples[std::size_t(k) * kTileSide + l];
        THeightMap fine(kFineSide, std::vector<float>(kFineSide));
        // The 256 fine steps cover the tile's 192, hence 0.75: fine index 4 falls on sample 3,
        // index 1 between samples 0 and 1, and index 256 on the last sample.
        for (int a = 0; a < kFineSide; ++a)
            for (int b = 0; b < kFineSide; ++b)
                fine[std::size_t(a)][std::size_t(b)] =
                    SampleHeightMap(tile, 0.75f * float(a), 0.75f * float(b));

        std::string obj = TileMeshHeader(PX, PY);
        obj.reserve(std::size_t(kFineSide) * kFineSide * 80);
        const float quarter = Resolution * 0.25f;
        // Laid out as in ExportAllPatchOBJ, with a running fastest along x and against the tile's
        // first index. Heights keep their fractions here.
        for (int b = 0; b <= kFineLast; ++b)
            for (int a = 0; a <= kFineLast; ++a)
                obj += "v " + Number(float(a - 128) * quarter) + " " +
                       Number(float(b - 128) * quarter) + " " +
                       Number(fine[std::size_t(kFineLast - a)][std::size_t(b)]) + "\r\n";
        const auto face = [&](int i, int j, int k) {
            obj += "f " + std::to_string(i) + "// " + std::to_string(j) + "// " +
                   std::to_string(k) + "//\r\n";
        };
        // Diagonals alternate from row to row: a diamond pattern.
        for (int k0 = 0; k0 < 128; ++k0)
            for (int m = 0; m < kFineLast; ++m) {
                // Each pass takes two quads side by side, a1 to a3 on row m and b1 to b3 on row m
                // + 1. For m = 0 and k0 = 0 these are vertices 1, 2, 3 and 258, 259, 260.
                const int a1 = m * kFineSide + 2 * k0 + 1, a2 = a1 + 1, a3 = a1 + 2;
                const int b1 = a1 + kFineSide, b2 = b1 + 1, b3 = b1 + 2;
                if (m % 2 == 1) {
                    // In odd rows both diagonals start at a2, which is b2 of the row before, so
                    // eight triangles meet there: with k0 = 0 and m = 1 that is vertex 259.
                    face(a1, a2, b1), face(a2, b2, b1), face(a2, a3, b3), face(a2, b3, b2);
                } else {
                    // In even rows both diagonals end at b2. The triangles of both cases run
                    // anticlockwise seen from above, and a changed order would flip a face.
                    face(a1, a2, b2), face(a1, b2, b1), face(a2, a3, b2), face(a3, b3, b2);
                }
            }
        const std::string out =
            PathForWrite("Working/HeightMaps/22.5m/" + PatchFileName("h", PX, PY, 3, ".obj"));
        exchange::WriteReplacing(out, obj);
        exchange::Inform(Messages(), "Patch terrain exported to: " + out);
        return true;
    });
}

// Writes each tile beside its mesh in the Modified folder, not into HeightMaps. Patches without a
// mesh are skipped, so a few edited patches can be converted alone.
bool TLandscape::ImportTR3FromOBJ() {
    return exchange::ShowingFailure(Messages(), [&] {
        exchange::TProgressScope scope(Progress(), "Exporting TR3 from modified OBJ");
        const TFolderIndex meshes(LandscapeDir + "Working/Heightmaps/Modified");
        const float spacing = Resolution / 3;
        for (int px = 0; px < PatchesX; ++px) {
            Progress().step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                const std::string path = meshes.FindFirst(
                    {PatchFileName("h", px, py, 3, ".obj"), PatchFileName("h", px, py, 2, ".obj")});
                if (path.empty())
                    continue;
                // Heights clamped to 16 bits.
                const TMeshSamples<std::uint16_t> t =
                    SamplesOfMesh<std::uint16_t>(path, spacing, kTileSide, [](float z) {
                        // Rounded first, then limited: 12.5 becomes 12, -3 becomes 0 and 70000
                        // becomes 65535.
                        return std::uint16_t(std::clamp(RoundClamped(z), 0, 65535));
                    });
                // One hole ends the whole run, while tiles already written for earlier patches
                // stay.
                if (!t.Complete()) {
                    scope.End();
                    Messages().error("File " + path + " can't be converted to TR3. Export aborted.",
                                     "Error");
                    return false;
                }
                const std::string tr3 = TileFileOf(t.Values, kTileSide);
                exchange::WriteReplacing(platform::paths::changeFileExt(path, ".tr3"), tr3);
            }
        }
        scope.End();
        exchange::Inform(Messages(), "TR3 files exported from OBJ files");
        return true;
    });
}

// Converts the fine mesh of a single patch. Heights stay floats, neither rounded nor limited, and
// a missing mesh is an error rather than a patch to skip.
bool TLandscape::ImportTR3fFromOBJ(int PX, int PY) {
    return exchange::ShowingFailure(Messages(), [&] {
        const TFolderIndex meshes(LandscapeDir + "Working/Heightmaps/22.5m/Modified");
        std::string path = meshes.FindFirst(
            {PatchFileName("h", PX, PY, 3, ".obj"), PatchFileName("h", PX, PY, 2, ".obj")});
        if (path.empty()) {
            Messages().error("File " + LandscapeDir + "Working/Heightmaps/22.5m/Modified/" +
                                 PatchFileName("h", PX, PY, 2, ".obj") + " doesn't exist.",
                             "Error");
            return false;
        }
        const TMeshSamples<float> t =
            SamplesOfMesh<float>(path, Resolution / 4, kFineSide, [](float z) { return z; });
        // A hole holds 0 and would pass the height test, so completeness is checked as well. A NaN
        // fails z >= 0 and is refused like a negative height.
        if (!t.Complete() ||
            !std::all_of(t.Values.begin(), t.Values.end(), [](float z) { return z >= 0; })) {
            Messages().error("File " + path + " can't be converted to TR3f. Export aborted.",
                             "Error");
            return false;
        }
        const std::string tr3f = TileFileOf(t.Values, kFineSide);
        exchange::WriteReplacing(platform::paths::changeFileExt(path, ".tr3f"), tr3f);
        exchange::Inform(Messages(), "TR3f file exported from OBJ file");
        return true;
    });
}

// Returns true once all patches have been gone through, even when some models were reported as
// failed.
bool TLandscape::ExportC3DFromOBJ() {
    return exchange::ShowingFailure(Messages(), [&] {
        exchange::TProgressScope scope(Progress(), "Exporting C3D from OBJ");
        const TFolderIndex autogen(LandscapeDir + "Working/Autogen");
        for (int px = 0; px < PatchesX; ++px) {
            Progress().step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                const std::string path = autogen.Find(PatchFileName("o", px, py, 3, ".obj"));
                if (path.empty())
                    continue;
                // A model that fails is reported and the others go on.
                try {
                    TDX11File model(true);
                    model.ImportObjFile(path, true, true);
                    // The folder prefix counts towards the length limit, so a long texture name
                    // loses characters at its end.
                    for (TDX11Object& object : model.Objects)
                        object.Material.TextureName = ("Textures\\" + object.Material.TextureName)
                                                          .substr(0, MaxModelNameLength);
                    // A refused write becomes an exception, so it ends in the same message as an
                    // unreadable mesh.
                    if (!model.WriteC3DFile(platform::paths::changeFileExt(path, ".c3d"), false))
                        throw std::runtime_error("the model breaks the limits of a .c3d file");
                } catch (const std::exception&) {
                    Messages().error("File " + path + " can't be converted to c3d.", "Error");
                }
            }
        }
        scope.End();
        exchange::Inform(Messages(), "C3D files exported from OBJ files");
        return true;
    });
}
