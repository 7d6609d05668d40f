// Writing and reading a .c3d of about one million vertices (58.7 MB).
// Writing: WriteC3DFile against QSaveFile writing the file's bytes, already in memory, to the
// same name: the same temporary file, sync and rename, so both give the same durability. Goal:
// at most 1.5 in processor time.
// Reading: against a plain read of the same bytes into memory, from a warm page cache, each
// read paired with a plain one. Both sides get their memory the same way, under two policies:
// reused (warm) memory and fresh memory. Goal: with reused memory the ratio stays at or below
// 1.5.
#include "bench/PairedTimes.h"
#include "engine/C3DFile.h"
#include "engine/DX11File.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string ModelFile, WrittenFile;

// A grid of quads split into 32 objects in two LOD groups: 1024 x 1024 vertices.
std::unique_ptr<TDX11File> LargeModel() {
    constexpr int Side = 1024;
    auto Made = std::make_unique<TDX11File>(true);
    TDX11File& Model = *Made;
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
    return Made;
}

std::unique_ptr<TDX11File> Written;
std::vector<std::uint8_t> WrittenBytes; // the file image of Written

// The reference: the finished bytes through QSaveFile, as a program that holds them would.
void WriteBytes() {
    QSaveFile File(QString::fromStdString(WrittenFile));
    const auto Size = static_cast<qint64>(WrittenBytes.size());
    if (!File.open(QIODevice::WriteOnly) ||
        File.write(reinterpret_cast<const char*>(WrittenBytes.data()), Size) != Size ||
        !File.commit())
        throw std::runtime_error("QSaveFile failed");
}

void WriteModel() {
    if (!Written->WriteC3DFile(WrittenFile, false))
        throw std::runtime_error("the model was refused");
}

TPairedTimes Writes;

// One untimed write of each first, so the file exists and the heap is as the program has it.
void WriteBoth(benchmark::State& State) {
    WriteBytes();
    WriteModel();
    Writes.Run(State, WriteBytes, WriteModel);
}

// Where the arrays of a read come from. Both sides allocate per read and free afterwards, as
// the programs do; the allocator is set up so that both get the same kind of memory.
enum class TMemory {
    // The allocator keeps what was freed: each read lands in memory the last read warmed, as a
    // buffer allocated once and reused would.
    Reused,
    // Every large block is mapped fresh and returned on free: each read pays its page faults.
    Fresh,
};

void UseMemory(TMemory Memory) {
    if (Memory == TMemory::Reused) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    } else {
        mallopt(M_MMAP_MAX, 65536);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
}

// The reference: the file's bytes into one uninitialised buffer, as fast as stdio goes.
void ReadBytes() {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(ModelFile.c_str(), "rb"),
                                                               &std::fclose);
    std::fseek(File.get(), 0, SEEK_END);
    const auto Size = static_cast<std::size_t>(std::ftell(File.get()));
    std::rewind(File.get());
    const std::unique_ptr<std::uint8_t[]> Bytes(new std::uint8_t[Size]);
    benchmark::DoNotOptimize(std::fread(Bytes.get(), 1, Size, File.get()));
    benchmark::DoNotOptimize(Bytes.get());
}

bool ReadModel() {
    TDX11File Model(true);
    const bool Read = Model.ReadC3DFile(ModelFile, 0);
    benchmark::DoNotOptimize(Model.Vertices.data());
    return Read;
}

TPairedTimes Reused, Fresh;

// One untimed read of each first, so that the page cache and, where reused, the heap are warm.
void ReadBoth(benchmark::State& State, TMemory Memory) {
    UseMemory(Memory);
    ReadBytes();
    ReadModel();
    (Memory == TMemory::Reused ? Reused : Fresh).Run(State, ReadBytes, [&State] {
        if (!ReadModel())
            State.SkipWithError("the model was refused");
    });
}

// Runs first, with the allocator as the programs have it.
BENCHMARK(WriteBoth)->Unit(benchmark::kMillisecond)->Iterations(15);
// A fresh read pays its page faults and takes far longer; fewer pairs serve.
BENCHMARK_CAPTURE(ReadBoth, reused, TMemory::Reused)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(ReadBoth, fresh, TMemory::Fresh)->Unit(benchmark::kMillisecond)->Iterations(15);
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    ModelFile = Dir.filePath("large.c3d").toStdString();
    WrittenFile = Dir.filePath("written.c3d").toStdString();
    Written = LargeModel();
    const TC3DBuildResult Built =
        BuildC3D(Written->LODGroups, Written->Objects, Written->Vertices, Written->Indices, false);
    if (!Built.Ok)
        throw std::runtime_error("cannot build the benchmark model");
    WrittenBytes = Built.Bytes;
    if (!Written->WriteC3DFile(ModelFile, false))
        throw std::runtime_error("cannot write the benchmark model");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nProcessor time per write, median of the pairs:\n");
    Writes.Print("write", "WriteC3DFile", "QSaveFile of the same bytes", " (goal: at most 1.5)");
    std::printf("\nProcessor time per read, median of the pairs:\n");
    Reused.Print("reused memory", "ReadC3DFile", "plain read", " (goal: at most 1.5)");
    Fresh.Print("fresh memory", "ReadC3DFile", "plain read", "");
    benchmark::Shutdown();
    return 0;
}
