#include "SampleParts.h"

#include <cstdint>
#include <fstream>

namespace sample {

namespace {

// The grid of the sample terrain when its .trn is already written, else a small default.
std::pair<std::int32_t, std::int32_t> sampleGrid(const std::filesystem::path& landscape) {
    std::ifstream trn(landscape / "Sample.trn", std::ios::binary);
    unsigned char header[8] = {};
    if (trn.read(reinterpret_cast<char*>(header), sizeof header)) {
        auto number = [&](int at) {
            return static_cast<std::int32_t>(header[at] | header[at + 1] << 8 |
                                             header[at + 2] << 16 |
                                             static_cast<std::uint32_t>(header[at + 3]) << 24);
        };
        const std::int32_t width = number(0), height = number(4);
        if (width > 0 && height > 0 && width <= 4096 && height <= 4096)
            return {width, height};
    }
    return {128, 128};
}

void putInt32(std::string& out, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

} // namespace

void writePelloraFiles(const std::filesystem::path& root) {
    const std::string folder = "Landscapes/Sample/";
    writeFile(root, folder + "Sample.ini", "[General]\r\nVersion=1.0\r\n");

    const auto [width, height] = sampleGrid(root / folder);
    // Albedo map: width, height, then one grey level per point.
    std::string tdm;
    putInt32(tdm, width);
    putInt32(tdm, height);
    // Thermal map: albedo, roughness and relative height per point, rows from y = 0.
    std::string tm3;
    tdm.reserve(8 + static_cast<size_t>(width) * height);
    tm3.reserve(static_cast<size_t>(width) * height * 3);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const auto albedo = static_cast<char>(96 + (x * 64 / width) + (y * 32 / height));
            tdm += albedo;
            tm3 += albedo;
            tm3 += static_cast<char>((x + y) % 32);
            tm3 += static_cast<char>(y * 255 / height);
        }
    writeFile(root, folder + "Sample.tdm", tdm);
    writeFile(root, folder + "Sample.tm3", tm3);
}

} // namespace sample
