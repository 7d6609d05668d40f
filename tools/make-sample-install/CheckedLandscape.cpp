// What the sample landscape needs beyond the editor's working files to be completely installed:
// the map bitmap, forest tiles, airspace, hash lists, the airports' ground files, the empty
// texture, and every tile also under the three-digit name that the rest of its set uses.

#include "ModelBuilder.h"
#include "SampleParts.h"

#include "engine/KxProjections.h"
#include "engine/TRNHeader.h"
#include "landscape_editing/core/HashLists.h"
#include "platform/RecordingMessages.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace image = platform::image;
using Bytes = std::vector<std::uint8_t>;

const std::string kLand = "Landscapes/Sample/";

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + file.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string patchName(int x, int y, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, digits == 2 ? "%02d%02d" : "%03d%03d", x, y);
    return buffer;
}

// The patch file of one of the two name forms, three digits first; empty when neither exists.
fs::path patchFile(const fs::path& folder, const std::string& prefix, int x, int y,
                   const std::string& extension) {
    for (int digits : {3, 2}) {
        const fs::path file = folder / (prefix + patchName(x, y, digits) + extension);
        if (fs::is_regular_file(file))
            return file;
    }
    return {};
}

struct Grid {
    TTRNHeader header;
    int patchesX = 0, patchesY = 0;
};

Grid readGrid(const fs::path& landscape) {
    const Bytes trn = readBytes(landscape / "Sample.trn");
    const auto header = ReadTRNHeader(trn);
    if (!header || header->Width < 65 || header->Height < 65)
        throw std::runtime_error("No sample terrain in " + (landscape / "Sample.trn").string());
    return {*header, (header->Width - 1) / 64, (header->Height - 1) / 64};
}

// Each tile under the three-digit name as well, so every set has one name form throughout.
void completeNameForms(const fs::path& root, const Grid& grid) {
    const fs::path land = root / kLand;
    for (const auto& [folder, prefix, extension] :
         {std::tuple{"Textures", "t", ".dds"}, std::tuple{"HeightMaps", "h", ".tr3"}})
        for (int x = 0; x < grid.patchesX; ++x)
            for (int y = 0; y < grid.patchesY; ++y) {
                const std::string three =
                    std::string(folder) + "/" + prefix + patchName(x, y, 3) + extension;
                const fs::path found = patchFile(land / folder, prefix, x, y, extension);
                if (!found.empty() && found != land / three)
                    sample::writeFile(root, kLand + three, sample::asText(readBytes(found)));
            }
}

// Forest tiles as the editor exports them from the two layer bitmaps of each patch: byte
// i * 512 + j for pixel (511 - i, 511 - j), bit 0 for the "s" layer, bit 1 for the "b" layer.
void writeForestTiles(const fs::path& root, const Grid& grid) {
    const fs::path layers = root / kLand / "Working/ForestMaps";
    for (int x = 0; x < grid.patchesX; ++x)
        for (int y = 0; y < grid.patchesY; ++y) {
            std::string tile(512 * 512, '\0');
            int bit = 1;
            for (const char* layer : {"s", "b"}) {
                const fs::path file = layers / (layer + patchName(x, y, 3) + ".bmp");
                if (fs::is_regular_file(file)) {
                    const auto bmp = image::readBmp(readBytes(file));
                    if (!bmp || bmp.image->pixels.width != 512 || bmp.image->pixels.height != 512)
                        throw std::runtime_error("Cannot read the forest layer " + file.string());
                    for (int i = 0; i < 512; ++i)
                        for (int j = 0; j < 512; ++j) {
                            const std::uint8_t* p = bmp.image->pixels.pixel(511 - i, 511 - j);
                            if (p[0] || p[1] || p[2])
                                tile[std::size_t(i) * 512 + j] |= char(bit);
                        }
                }
                bit <<= 1;
            }
            sample::writeFile(root, kLand + "ForestMaps/" + patchName(x, y, 3) + ".for", tile);
        }
}

std::string dms(double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const int minutes = int((a - whole) * 60);
    const int seconds = int(std::lround(((a - whole) * 60 - minutes) * 60)) % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d:%02d:%02d %c", degreeDigits, whole, minutes, seconds,
                  degrees < 0 ? negative : positive);
    return buffer;
}

// A control zone around the middle of the landscape, in OpenAir text.
std::string airspace(const Grid& grid) {
    const float size = float(grid.header.Width - 1) * grid.header.Resolution;
    std::string text = "* Sample airspace\r\nAC D\r\nAN SAMPLE CTR\r\nAL GND\r\nAH 4500ft MSL\r\n";
    for (auto [fx, fy] : {std::pair{0.3f, 0.3f}, {0.7f, 0.3f}, {0.7f, 0.7f}, {0.3f, 0.7f}}) {
        const TVector3 ll = LocalToLatLon(TVector3{fx * size, fy * size, 0}, grid.header);
        text += "DP " + dms(ll.y, 2, 'N', 'S') + " " + dms(ll.x, 3, 'E', 'W') + "\r\n";
    }
    return text;
}

// The map as the editor draws it: white with a black frame, each patch's texture shrunk to
// 64 x 64 pixels, patch x growing to the left and patch y upwards.
image::RgbaImage mapPicture(const fs::path& root, const Grid& grid) {
    image::RgbaImage map(grid.header.Width, grid.header.Height);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const bool frame = x == 0 || y == 0 || x == map.width - 1 || y == map.height - 1;
            std::uint8_t* p = map.pixel(x, y);
            p[0] = p[1] = p[2] = frame ? 0 : 255;
            p[3] = 255;
        }
    for (int px = 0; px < grid.patchesX; ++px)
        for (int py = 0; py < grid.patchesY; ++py) {
            const fs::path file = patchFile(root / kLand / "Textures", "t", px, py, ".dds");
            if (file.empty())
                continue;
            const auto dds = image::readDds(readBytes(file));
            if (!dds)
                throw std::runtime_error("Cannot read " + file.string() + ": " + dds.error);
            const image::RgbaImage& texture = dds.value->faces.at(0).at(0);
            const int left = (grid.patchesX - 1 - px) * 64, top = (grid.patchesY - 1 - py) * 64;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const std::uint8_t* from =
                        texture.pixel(x * texture.width / 64, y * texture.height / 64);
                    std::uint8_t* to = map.pixel(left + x, top + y);
                    to[0] = from[0], to[1] = from[1], to[2] = from[2];
                }
        }
    return map;
}

// A small mid-grey texture: what the simulator draws where a tile is missing.
Bytes emptyTexture() {
    image::DdsImage dds;
    dds.format = image::DdsFormat::Bc1;
    image::RgbaImage grey(4, 4);
    for (std::size_t i = 0; i < grey.rgba.size(); ++i)
        grey.rgba[i] = i % 4 == 3 ? 255 : 128;
    dds.faces = {{grey}};
    const auto bytes = image::writeDds(dds);
    if (!bytes)
        throw std::runtime_error("empty texture: " + bytes.error);
    return *bytes.value;
}

} // namespace

namespace sample {

std::string bmp32File(const image::RgbaImage& picture) {
    const std::uint32_t pixels = std::uint32_t(picture.width) * std::uint32_t(picture.height) * 4;
    std::string out;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    out += "BM";
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(std::uint32_t(picture.width), 4);
    put(std::uint32_t(picture.height), 4);
    put(1, 2);
    put(32, 2);
    put(0, 4); // no compression
    put(pixels, 4);
    put(2835, 4); // 72 dots per inch
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            out += char(p[2]), out += char(p[1]), out += char(p[0]), out += char(p[3]);
        }
    return out;
}

void writeCheckedLandscape(const fs::path& root) {
    const fs::path land = root / kLand;
    const Grid grid = readGrid(land);
    completeNameForms(root, grid);
    writeForestTiles(root, grid);
    writeFile(root, kLand + "Sample.air", airspace(grid));
    writeFile(root, kLand + "Sample.bmp", bmp32File(mapPicture(root, grid)));
    const Bytes empty = emptyTexture();
    writeFile(root, kLand + "Textures/Empty.dds", asText(empty));
    makeFolder(root, kLand + "Autogen/Textures");
    for (const char* airport : {"Alpha", "Beta"})
        writeFile(root, kLand + "Airports/" + airport + ".grs",
                  std::string("Ground file of the sample airport ") + airport + ".\r\n");

    // The hash lists, by the editor's own writers.
    THashTarget target{land.string() + "/", "Sample", grid.patchesX, grid.patchesY};
    WriteTerrainAndForestLists(target);
    platform::RecordingMessages messages;
    if (!ExportAHA(target, messages))
        throw std::runtime_error("Cannot write the airspace hash list: " + messages.texts().back());
}

} // namespace sample
