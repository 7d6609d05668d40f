// Reading a .c3d of about one million vertices, against a plain read of the same bytes into
// memory in the same run. Goal: the ratio stays at or below 2.
#include "bench/RatioReporter.h"
#include "engine/DX11File.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string ModelFile;

// A grid of quads split into 32 objects in two LOD groups: 1024 x 1024 vertices.
void WriteLargeModel(const std::string& FileName) {
    constexpr int Side = 1024;
    TDX11File Model(true);
    Model.Vertices.reserve(Side * Side);
    for (int Y = 0; Y < Side; ++Y)
        for (int X = 0; X < Side; ++X)
            Model.Vertices.push_back({float(X), float(Y), float((X * Y) % 17), 0, 0, 1,
                                      X / float(Side), Y / float(Side)});
    constexpr int Rows = Side / 32;
    for (int O = 0; O < 32; ++O) {
        TDX11Object Object;
        Object.Name = "Part" + std::to_string(O);
        Object.Material.TextureName = "Textures\\part.dds";
        Object.Material.Color = {1, 1, 1, 1};
        Object.FirstVertex = O * Rows * Side;
        Object.VertexCount = Rows * Side;
        Object.FirstIndex = static_cast<int>(Model.Indices.size());
        for (int Y = O * Rows; Y < (O + 1) * Rows && Y + 1 < Side; ++Y)
            for (int X = 0; X + 1 < Side; ++X) {
                const std::uint32_t A = Y * Side + X, B = A + 1, C = A + Side, D = C + 1;
                Model.Indices.insert(Model.Indices.end(), {A, C, B, B, C, D});
            }
        Object.IndexCount = static_cast<int>(Model.Indices.size()) - Object.FirstIndex;
        Model.Objects.push_back(Object);
    }
    Model.LODGroups = {{0, 16}, {16, 16}};
    if (!Model.WriteC3DFile(FileName, false))
        throw std::runtime_error("cannot build the benchmark model");
}

// The reference: the file's bytes into one uninitialised buffer, as fast as stdio goes.
void PlainRead(benchmark::State& State) {
    for (auto _ : State) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(
            std::fopen(ModelFile.c_str(), "rb"), &std::fclose);
        std::fseek(File.get(), 0, SEEK_END);
        const auto Size = static_cast<std::size_t>(std::ftell(File.get()));
        std::rewind(File.get());
        const std::unique_ptr<std::uint8_t[]> Bytes(new std::uint8_t[Size]);
        benchmark::DoNotOptimize(std::fread(Bytes.get(), 1, Size, File.get()));
        benchmark::DoNotOptimize(Bytes.get());
    }
}

void ReadC3DFile(benchmark::State& State) {
    for (auto _ : State) {
        TDX11File Model(true);
        if (!Model.ReadC3DFile(ModelFile, 0))
            State.SkipWithError("the model was refused");
        benchmark::DoNotOptimize(Model.Vertices.data());
    }
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadC3DFile)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    ModelFile = Dir.filePath("large.c3d").toStdString();
    WriteLargeModel(ModelFile);
    // Both contenders then read from a warm page cache.
    TDX11File(true).ReadC3DFile(ModelFile, 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Plain = Reporter.SecondsPerIteration("PlainRead");
    const double Read = Reporter.SecondsPerIteration("ReadC3DFile");
    if (Plain > 0 && Read > 0)
        std::printf("ReadC3DFile / plain read of the same bytes: %.2f (goal: at most 2)\n",
                    Read / Plain);
    benchmark::Shutdown();
    return 0;
}
