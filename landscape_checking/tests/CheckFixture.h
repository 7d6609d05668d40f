#pragma once

// Builders for the checks' tests: a base folder of small landscapes written byte by byte, and a
// harness holding what a check writes to.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "landscape_checking/core/CheckContext.h"
#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/Report.h"
#include "landscape_checking/core/WorkFolder.h"

namespace checking::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct MeshSpec {
    std::string name;
    std::string texture;
};

inline void put32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline void putShort(Bytes& b, const std::string& s) {
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// A .c3d with the given objects, groups LOD groups and a small vertex and index block.
inline Bytes c3d(const std::vector<MeshSpec>& meshes, int groups = 1) {
    Bytes b{'C', '3', 'D'};
    put32(b, groups);
    for (int g = 0; g < groups; ++g) {
        put32(b, 0);
        put32(b, static_cast<std::int32_t>(meshes.size()));
    }
    put32(b, static_cast<std::int32_t>(meshes.size()));
    for (const auto& m : meshes) {
        putShort(b, m.name);
        for (int i = 0; i < 4; ++i)
            put32(b, 0);
        putShort(b, m.texture);
        b.insert(b.end(), 28, 0);
    }
    put32(b, 1);
    b.insert(b.end(), 32, 0);
    put32(b, 1);
    put32(b, 0);
    return b;
}

// A placement list: one 152-byte record per name.
inline Bytes placements(const std::vector<std::string>& names) {
    Bytes b;
    for (const auto& n : names) {
        Bytes rec(152, 0);
        rec[20] = static_cast<std::uint8_t>(n.size());
        std::copy(n.begin(), n.end(), rec.begin() + 21);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

// An airport list: one 72-byte record per name.
inline Bytes airports(const std::vector<std::string>& names) {
    Bytes b;
    for (const auto& n : names) {
        Bytes rec(72, 0);
        rec[0] = static_cast<std::uint8_t>(n.size());
        std::copy(n.begin(), n.end(), rec.begin() + 1);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

// The 54-byte header of a BMP of that size and bit count, without its pixels.
inline Bytes bmpHeader(int width, int height, int bits) {
    Bytes b{'B', 'M'};
    b.resize(54, 0);
    auto at = [&](size_t pos, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    at(10, 54);
    at(14, 40);
    at(18, width);
    at(22, height);
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    return b;
}

// A whole BMP of that size and bit count: the header and rows of zero pixels, each padded to
// four bytes.
inline Bytes bmp(int width, int height, int bits) {
    Bytes b = bmpHeader(width, height, bits);
    const size_t row = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
    b.resize(b.size() + row * static_cast<size_t>(height < 0 ? -height : height), 0);
    return b;
}

inline void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "checks-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class RecordingHost : public ICheckHost {
public:
    void processMessages() override { ++processed; }
    void message(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
    int processed = 0; // times the check let the window handle its events
};

struct Harness {
    explicit Harness(const std::string& base, Lang lang = Lang::English, int detail = 2)
        : ctx(report, work, ghosts, usage, host) {
        report.setLang(lang);
        ctx.setBaseDir(base);
        ctx.options.detail = detail;
    }
    TReport report;
    TWorkFolder work;
    TGhostTable ghosts;
    TUsageLists usage;
    RecordingHost host;
    TCheckContext ctx;
};

} // namespace checking::testing
