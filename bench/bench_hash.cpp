// The command-line hash mode over a landscape of 128 x 128 patches (16,384 height and 16,384
// forest tiles), against reading every tile's bytes in the same run. Goal: at most 1.3.
#include "bench/RatioReporter.h"
#include "landscape_editing/core/HashMode.h"
#include "platform/RecordingMessages.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Patches = 128;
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
    std::vector<char> Height(65 * 65 * 2), Forest(64 * 64);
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

// The reference: every tile's bytes into memory, as a `cat` of every tile would read them.
void ReadEveryTile(benchmark::State& State) {
    std::vector<char> Buffer(1 << 16);
    for (auto _ : State)
        for (const std::string& Name : TileFiles) {
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(
                std::fopen(Name.c_str(), "rb"), &std::fclose);
            while (std::fread(Buffer.data(), 1, Buffer.size(), File.get()) > 0)
                benchmark::DoNotOptimize(Buffer.data());
        }
}

void HashMode(benchmark::State& State) {
    for (auto _ : State) {
        platform::RecordingMessages Messages;
        if (WriteHashLists(InstallDir, "Land", Messages) != 0)
            State.SkipWithError("the hash mode failed");
    }
}

BENCHMARK(ReadEveryTile)->Unit(benchmark::kMillisecond);
BENCHMARK(HashMode)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    InstallDir = Dir.path().toStdString() + "/";
    WriteLandscape(InstallDir + "Landscapes/Land/");
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Plain = Reporter.SecondsPerIteration("ReadEveryTile");
    const double Hash = Reporter.SecondsPerIteration("HashMode");
    if (Plain > 0 && Hash > 0)
        std::printf("hash mode / reading every tile: %.2f (goal: at most 1.3)\n", Hash / Plain);
    benchmark::Shutdown();
    return 0;
}
