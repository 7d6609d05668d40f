// The command-line hash mode over a landscape of 32 x 32 patches with tiles of their real sizes
// (74,498-byte height tiles, 262,144-byte forest tiles: 345 MB in all), against reading every
// tile's bytes as `cat` does, each hash run paired with a reading run. Goal: at most 1.3.
// The work grows with the number of tiles alone, so a smaller grid than the largest landscapes
// keeps the ratio while sparing a busy machine's disk and page cache.
#include "bench/PairedTimes.h"
#include "landscape_editing/core/HashMode.h"
#include "platform/RecordingMessages.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Patches = 32;
constexpr std::size_t HeightTileBytes = 193 * 193 * 2, ForestTileBytes = 512 * 512;
std::string InstallDir;
std::vector<std::string> TileFiles;

void WriteBytes(const std::string& Path, const std::vector<char>& Bytes) {
    std::ofstream File(Path, std::ios::binary);
    File.write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!File)
        throw std::runtime_error("cannot write " + Path);
}

// The .trn header alone is enough for the hash mode; tiles take the editor's three-digit names.
void WriteLandscape(const std::string& Dir) {
    QDir().mkpath(QString::fromStdString(Dir + "HeightMaps"));
    QDir().mkpath(QString::fromStdString(Dir + "ForestMaps"));
    std::vector<char> Header(36, 0);
    const std::int32_t Side = Patches * 64 + 1;
    const float Resolution = 30;
    std::memcpy(Header.data(), &Side, 4);
    std::memcpy(Header.data() + 4, &Side, 4);
    std::memcpy(Header.data() + 8, &Resolution, 4);
    WriteBytes(Dir + "Land.trn", Header);
    std::vector<char> Height(HeightTileBytes), Forest(ForestTileBytes);
    for (int X = 0; X < Patches; ++X)
        for (int Y = 0; Y < Patches; ++Y) {
            char Key[16];
            std::snprintf(Key, sizeof Key, "%03d%03d", X, Y);
            Height[0] = char(X);
            Height[1] = char(Y);
            Forest[0] = char(X ^ Y);
            TileFiles.push_back(Dir + "HeightMaps/h" + Key + ".tr3");
            WriteBytes(TileFiles.back(), Height);
            TileFiles.push_back(Dir + "ForestMaps/" + Key + ".for");
            WriteBytes(TileFiles.back(), Forest);
        }
}

// The reference: every tile's bytes into memory, as `cat` reads them.
void ReadEveryTile() {
    std::vector<char> Buffer(1 << 16);
    for (const std::string& Name : TileFiles) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(Name.c_str(), "rb"),
                                                                   &std::fclose);
        while (std::fread(Buffer.data(), 1, Buffer.size(), File.get()) > 0)
            benchmark::DoNotOptimize(Buffer.data());
    }
}

void HashMode() {
    platform::RecordingMessages Messages;
    if (WriteHashLists(InstallDir, "Land", Messages) != 0)
        throw std::runtime_error("the hash mode failed");
}

TPairedTimes Times;

void HashModeAndReadEveryTile(benchmark::State& State) {
    Times.Run(State, ReadEveryTile, HashMode);
}

BENCHMARK(HashModeAndReadEveryTile)->Unit(benchmark::kMillisecond)->MinTime(5);
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    InstallDir = Dir.path().toStdString() + "/";
    WriteLandscape(InstallDir + "Landscapes/Land/");
    // One untimed run of each, so that both read from a warm page cache.
    ReadEveryTile();
    HashMode();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nProcessor time per run over %zu tiles, median of the pairs:\n",
                TileFiles.size());
    Times.Print("hash lists", "hash mode", "reading every tile", " (goal: at most 1.3)");
    benchmark::Shutdown();
    return 0;
}
