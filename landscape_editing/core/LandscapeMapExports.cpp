// The flight-planner map, the thermal map and the forest tiles with their hash list.
#include "engine/KxChecksum.h"
#include "landscape_editing/core/ExchangeSupport.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Numbers.h"
#include "platform/image/Bmp.h"
#include "platform/image/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::image::Bitmap24;

namespace {

constexpr int kForestSide = 512;
// A tile holds one byte per pixel, 262144 bytes in all.
constexpr std::size_t kForestTileBytes = std::size_t(kForestSide) * kForestSide;

// The offsets (c, d) within Radius of the centre, centre included, in the order the sums run.
struct TRing {
    // Counted in steps, c along X and d along Y; the users multiply them by their Step to get grid
    // points.
    int c, d;
    float distance; // in steps
};

// Comparing squares in integers keeps points exactly on the radius. Radius 1 gives five offsets:
// (-1, 0), (0, -1), (0, 0), (0, 1) and (1, 0).
std::vector<TRing> BuildRing(int radius) {
    std::vector<TRing> ring;
    for (int c = -radius; c <= radius; ++c)
        for (int d = -radius; d <= radius; ++d)
            if (c * c + d * d <= radius * radius)
                ring.push_back({c, d, std::sqrt(float(c * c + d * d))});
    return ring;
}

// The thermal export asks for radius 8 at every grid point: that ring is built once; another
// radius is built into other.
const std::vector<TRing>& RingOffsets(int radius, std::vector<TRing>& other) {
    static const std::vector<TRing> thermal = BuildRing(8);
    if (radius == 8)
        return thermal;
    // The returned reference then points into the caller's vector, which has to outlive its use.
    other = BuildRing(radius);
    return other;
}

// In double precision: in single precision a value just above a half (64.500007) becomes the
// half itself and rounds down.
std::uint8_t RoughnessByte(float r) {
    // The scale ends at a roughness of 100, which gives 255 like anything above it; 25 gives 63.75
    // and so 64.
    const double v = std::clamp(0.01 * double(r), 0.0, 1.0);
    return std::uint8_t(platform::numbers::roundHalfEven(v * 255));
}

// Maps -100 to 100 onto 0 to 254 with level ground at 127, and clamps what lies beyond. For t = 40
// the product is 50.8, rounded to 51, and the byte is 178.
std::uint8_t RelativeHeightByte(float t) {
    float v = 0.005f * t;
    v = std::clamp(v, -0.5f, 0.5f);
    return std::uint8_t(platform::numbers::roundHalfEven(double(v * 254)) + 127);
}

bool NotBlack(const Bitmap24& b, int x, int y) {
    const std::uint8_t* p = b.pixel(x, y);
    // Any channel above zero counts, so the shade or colour of the paint makes no difference to
    // the exported forest.
    return (p[0] | p[1] | p[2]) != 0;
}

// Why a layer bitmap cannot go into a forest tile; empty when it can.
std::string LayerFault(const platform::image::BmpReadResult& read, const std::string& path) {
    if (!read) {
        const std::string prefix = path + ": ";
        // The caller puts the path in front of the fault itself, so a path already leading the
        // error text is cut off to avoid showing it twice.
        return read.error.compare(0, prefix.size(), prefix) == 0 ? read.error.substr(prefix.size())
                                                                 : read.error;
    }
    if (read.image->bitsPerPixel != 24)
        return "a " + std::to_string(read.image->bitsPerPixel) + "-bit bitmap, not a 24-bit one";
    if (read.image->pixels.width != kForestSide || read.image->pixels.height != kForestSide)
        return std::to_string(read.image->pixels.width) + " x " +
               std::to_string(read.image->pixels.height) + " pixels, not 512 x 512";
    return {};
}

} // namespace

// Draws the patch textures, scaled to kPatchPoints a side, into one picture of the grid's size. A
// patch without a texture stays white, and the frame remains visible only where no cell covers it.
bool TLandscape::ExportMap() {
    return exchange::ShowingFailure(Messages(), [&] {
        const int w = Header.Width, h = Header.Height;
        // White with a black frame; the patch cells are drawn over it.
        Bitmap24 map(w, h);
        std::fill(map.bgr.begin(), map.bgr.end(), std::uint8_t(255));
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1})
                std::memset(map.pixel(x, y), 0, 3);
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                std::memset(map.pixel(x, y), 0, 3);
        {
            exchange::TProgressScope scope(Progress(), "Exporting landscape map");
            // The textures are indexed by patch, so they are used only when there is exactly one
            // for each; otherwise the map is saved with just its white ground and frame.
            const bool haveTextures =
                PatchTextures.size() == std::size_t(PatchesX) * std::size_t(PatchesY);
            for (int px = 0; px < PatchesX; ++px) {
                Progress().step(px, PatchesX - 1);
                for (int py = 0; haveTextures && py < PatchesY; ++py) {
                    const platform::image::RgbaImage image =
                        PatchTextures[PatchIndex(px, py)].Image();
                    if (image.empty())
                        continue;
                    const platform::image::RgbaImage cell =
                        image.width == kPatchPoints && image.height == kPatchPoints
                            ? image
                            : platform::image::resizeBilinear(image, kPatchPoints, kPatchPoints);
                    // The picture is turned against the patch grid on both axes: patch (0, 0) is
                    // its bottom right cell.
                    const int left = (PatchesX - 1 - px) * kPatchPoints;
                    const int top = (PatchesY - 1 - py) * kPatchPoints;
                    for (int y = 0; y < kPatchPoints; ++y)
                        for (int x = 0; x < kPatchPoints; ++x) {
                            const std::uint8_t* s = cell.pixel(x, y);
                            std::uint8_t* d = map.pixel(left + x, top + y);
                            // The texture's pixels are in R, G, B order and the bitmap's in B, G,
                            // R, so the outer two channels change places.
                            d[0] = s[2];
                            d[1] = s[1];
                            d[2] = s[0];
                        }
                }
            }
        }
        const std::string path = PathForWrite(LandscapeName + ".bmp");
        exchange::SaveBitmapReplacing(path, map);
        exchange::Inform(Messages(), "Landscape map saved to " + path);
        return true;
    });
}

// Returns the standard deviation of the grid heights in the disc around (X, Y), so an even plain
// gives 0 at any altitude. Points beyond the grid are left out and n counts only those used, which
// keeps border values comparable.
float TLandscape::SlopeTerm(int X, int Y, int Step, int Radius) const {
    // Sums in double precision: in single precision level ground high up comes out rough
    // (about 12 at 33333), and its variance can fall below 0.
    double s1 = 0, s2 = 0;
    int n = 0;
    std::vector<TRing> other;
    for (const TRing& o : RingOffsets(Radius, other)) {
        const int x = X + Step * o.c, y = Y + Step * o.d;
        if (x < 0 || y < 0 || x >= Header.Width || y >= Header.Height)
            continue;
        const double h = GridHeightAt(x, y);
        s1 += h;
        s2 += h * h;
        ++n;
    }
    if (n == 0)
        return 0;
    // Mean of squares less the square of the mean: heights 10 and 14 give s1 = 24 and s2 = 296, so
    // (296 - 288) / 2 = 4 and a result of 2. Rounding may still leave a tiny negative value, which
    // must not reach the square root.
    const double variance = (s2 - s1 * s1 / n) / n;
    return variance > 0 ? float(std::sqrt(variance)) : 0.0f;
}

// Returns the mean height difference between the point and its surroundings, each divided by its
// distance in steps so that near points weigh more. It is positive on a rise and negative in a
// hollow. A point at 110 with neighbours at 100, one step off, and 90, two steps off, gives (10 +
// 10) / 2 = 10.
float TLandscape::HeightTerm(int X, int Y, int Step, int Radius) const {
    const float h0 = GridHeightAt(X, Y);
    float sum = 0;
    int n = 0;
    std::vector<TRing> other;
    for (const TRing& o : RingOffsets(Radius, other)) {
        const int x = X + Step * o.c, y = Y + Step * o.d;
        // The centre has distance 0 and must be left out, or the division below would yield a NaN.
        if ((o.c == 0 && o.d == 0) || x < 0 || y < 0 || x >= Header.Width || y >= Header.Height)
            continue;
        sum += (h0 - float(GridHeightAt(x, y))) / o.distance;
        ++n;
    }
    return n == 0 ? 0.0f : sum / float(n);
}

bool TLandscape::ExportThermalMap() {
    const int w = Header.Width, h = Header.Height;
    // The loop addresses the albedo map with the grid's own coordinates, so the sizes must match
    // exactly before any pixel is touched.
    if (AlbedoMap.width != w || AlbedoMap.height != h) {
        Messages().error("Thermal map not loaded.", "Error");
        return false;
    }
    return exchange::ShowingFailure(Messages(), [&] {
        // Three bytes for each grid point, row by row from y = 0: the albedo, the roughness and
        // the relative height.
        std::string tm3(std::size_t(w) * std::size_t(h) * 3, '\0');
        {
            exchange::TProgressScope scope(Progress(), "Exporting thermal map");
            const exchange::TBusyCursor busy;
            std::size_t at = 0;
            Bitmap24& albedo = AlbedoMap.Colour();
            AlbedoRevision = NewRevision();
            for (int y = 0; y < h; ++y) {
                Progress().step(y, h - 1);
                for (int x = 0; x < w; ++x, at += 3) {
                    // The bitmap is turned on both axes against the grid, so grid point (0, 0)
                    // belongs to the pixel at (w - 1, h - 1).
                    std::uint8_t* pixel = albedo.pixel(w - 1 - x, h - 1 - y);
                    // Step 2 with radius 8 reaches 16 grid points to each side. The radius has to
                    // stay 8 to use the ring that is built only once.
                    const std::uint8_t roughness = RoughnessByte(SlopeTerm(x, y, 2, 8));
                    const std::uint8_t relative = RelativeHeightByte(HeightTerm(x, y, 2, 8));
                    tm3[at] = char(pixel[0]);
                    tm3[at + 1] = char(roughness);
                    tm3[at + 2] = char(relative);
                    // The first channel is only read, while the other two take the new values. The
                    // map in memory thus matches the .tm3 bytes, and a second export over the same
                    // heights gives the same result.
                    pixel[1] = roughness;
                    pixel[2] = relative;
                }
            }
        }
        exchange::WriteReplacing(PathForWrite(LandscapeName + ".tm3"), tm3);
        Draw();
        exchange::SaveBitmapReplacing(PathForWrite("Working/ThermalMap/ThermalMap.bmp"),
                                      AlbedoMap.ColourBitmap());
        exchange::Inform(Messages(),
                         "Thermal map saved to " + LandscapeDir + LandscapeName + ".tm3");
        return true;
    });
}

// Merges the two layer bitmaps of each patch into a .for tile and lists the checksums of the tiles
// in the .fha file. A layer that cannot be used does not stop the run: it is noted in faults,
// shown at the end, and makes the result false.
bool TLandscape::ExportForestMaps() {
    std::vector<std::string> faults;
    const bool ran = exchange::ShowingFailure(Messages(), [&] {
        std::vector<std::string> hashLines;
        {
            exchange::TProgressScope scope(Progress(), "Exporting forest maps");
            const exchange::TBusyCursor busy;
            const TFolderIndex layers(LandscapeDir + "Working/ForestMaps");
            const TFolderIndex tiles(LandscapeDir + "ForestMaps");
            std::string tile(kForestTileBytes, '\0');
            for (int px = 0; px < PatchesX; ++px) {
                Progress().step(px, PatchesX - 1);
                for (int py = 0; py < PatchesY; ++py) {
                    // The buffer is shared by all patches and the bits are only ever added, so
                    // without clearing, the forest of the previous patch would show through.
                    std::fill(tile.begin(), tile.end(), '\0');
                    bool anyLayer = false, faulty = false;
                    for (const char* prefix : {"s", "b"}) {
                        const std::string path =
                            layers.FindFirst({PatchFileName(prefix, px, py, 3, ".bmp"),
                                              PatchFileName(prefix, px, py, 2, ".bmp")});
                        if (path.empty())
                            continue;
                        platform::image::BmpReadResult read = platform::image::loadBmpFile(path);
                        if (const std::string fault = LayerFault(read, path); !fault.empty()) {
                            faults.push_back(path + ": " + fault);
                            faulty = true;
                            continue;
                        }
                        anyLayer = true;
                        const Bitmap24& layer = read.image->pixels;
                        const char bit = prefix[0] == 's' ? 1 : 2;
                        for (int i = 0; i < kForestSide; ++i)
                            for (int j = 0; j < kForestSide; ++j)
                                if (NotBlack(layer, kForestSide - 1 - i, kForestSide - 1 - j))
                                    tile[std::size_t(i) * kForestSide + std::size_t(j)] |= bit;
                    }
                    // Without a layer, or with one that cannot be used, the patch keeps the
                    // tile it has rather than lose that layer's forest; the list hashes it.
                    const std::string existing =
                        tiles.FindFirst({PatchFileName("", px, py, 3, ".for"),
                                         PatchFileName("", px, py, 2, ".for")});
                    // A tile is written when there is a usable layer and no faulty one, or when
                    // the patch has no tile yet. So a patch with neither layers nor a tile gets an
                    // empty one, and every patch has bytes to hash.
                    const bool keep = (!anyLayer || faulty) && !existing.empty();
                    TBytes kept;
                    if (keep)
                        kept = ReadFileBytes(existing);
                    else
                        exchange::WriteReplacing(
                            PathForWrite("ForestMaps/" + PatchFileName("", px, py, 3, ".for")),
                            tile);
                    // Patches are numbered column by column, in the order of the loops: with
                    // PatchesY = 4, patch (2, 1) has index 9.
                    const int index = px * PatchesY + py;
                    // The sum is taken over the bytes the patch ends up with, either the kept
                    // file's or those just written, so the list agrees with the folder.
                    const std::uint32_t sum = keep ? TileChecksum(kept.data(), kept.size(), index)
                                                   : TileChecksum(tile.data(), tile.size(), index);
                    hashLines.push_back(PatchKey(px, py) + " " + std::to_string(sum));
                }
            }
        }
        // Written after the last tile; an exception in the loop skips this line and leaves the
        // previous list in place.
        exchange::WriteReplacing(PathForWrite(LandscapeName + ".fha"), JoinCrLf(hashLines));
        return true;
    });
    // The faults are gathered outside the guarded block, so they are shown even when the export
    // itself broke off.
    if (!faults.empty()) {
        std::string text = "These forest layers could not be read into their tiles:";
        for (const std::string& f : faults)
            text += "\r\n" + f;
        Messages().error(text, "Error");
    }
    if (ran)
        exchange::Inform(Messages(), "Forest maps saved to " + LandscapeDir + "ForestMaps", "");
    return ran && faults.empty();
}
