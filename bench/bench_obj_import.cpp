// Importing a Wavefront OBJ of about one million triangles, against tinyobjloader parsing the
// same file in the same run, each import paired with a tinyobjloader run. Goal: at most 1.0
// times tinyobjloader, with de-duplication and without.
#include "bench/PairedTimes.h"
#include "engine/DX11File.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::string ObjFile;

// A 708 x 708 grid of positions, texture coordinates and normals: 1,000,000 triangles in four
// objects.
void WriteLargeObj(const std::string& FileName) {
    constexpr int Side = 708;
    std::ofstream Out(FileName, std::ios::binary);
    char Line[160];
    for (int Y = 0; Y < Side; ++Y)
        for (int X = 0; X < Side; ++X) {
            std::snprintf(Line, sizeof Line, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn 0 0 1\n", X * 0.5,
                          Y * 0.5, ((X * 7 + Y * 3) % 13) * 0.25, X / double(Side),
                          Y / double(Side));
            Out << Line;
        }
    for (int Y = 0; Y + 1 < Side; ++Y) {
        if (Y % ((Side - 1) / 4 + 1) == 0)
            Out << "o Part" << Y << "\n";
        for (int X = 0; X + 1 < Side; ++X) {
            const int A = Y * Side + X + 1, B = A + 1, C = A + Side, D = C + 1;
            std::snprintf(Line, sizeof Line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", A, A, A, C, C, C, B,
                          B, B);
            Out << Line;
            std::snprintf(Line, sizeof Line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", B, B, B, C, C, C, D,
                          D, D);
            Out << Line;
        }
    }
}

void TinyObjLoader() {
    tinyobj::ObjReaderConfig Config;
    Config.triangulate = false;
    tinyobj::ObjReader Reader;
    if (!Reader.ParseFromFile(ObjFile, Config))
        throw std::runtime_error("tinyobjloader refused the file");
    benchmark::DoNotOptimize(Reader.GetAttrib().vertices.data());
}

// The landscape editor's exchange imports without de-duplication; the model editor opens an
// OBJ with it. Both use the Blender axes here, as "Open OBJ (Blender)" and the editor do.
void Import(bool Dedup) {
    TDX11File Model(true);
    if (!Model.ImportObjFile(ObjFile, true, Dedup))
        throw std::runtime_error("the import failed");
    benchmark::DoNotOptimize(Model.Vertices.data());
}

TPairedTimes Plain, Deduplicated;

void ImportAndTinyObjLoader(benchmark::State& State, bool Dedup) {
    (Dedup ? Deduplicated : Plain).Run(State, TinyObjLoader, [Dedup] { Import(Dedup); });
}

// A fixed number of pairs: on a busy machine a time limit left as few as four.
BENCHMARK_CAPTURE(ImportAndTinyObjLoader, plain, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(ImportAndTinyObjLoader, dedup, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// The peak resident memory of a child process that runs Work once, in megabytes; a child that
// runs nothing gives the baseline to take off.
double PeakMegabytes(void (*Work)(bool), bool Dedup) {
    const pid_t Child = fork();
    if (Child == 0) {
        if (Work)
            Work(Dedup);
        _exit(0);
    }
    int Status = 0;
    rusage Usage{};
    if (Child < 0 || wait4(Child, &Status, 0, &Usage) != Child)
        return 0;
    return double(Usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    ObjFile = Dir.filePath("large.obj").toStdString();
    WriteLargeObj(ObjFile);
    // Measured first, in children of a process whose heap holds nothing yet to reuse.
    const double Idle = PeakMegabytes(nullptr, false);
    const double Peaks[] = {PeakMegabytes(Import, true) - Idle, PeakMegabytes(Import, false) - Idle,
                            PeakMegabytes([](bool) { TinyObjLoader(); }, false) - Idle};
    // One untimed run of each, so that all of them read from a warm page cache.
    TinyObjLoader();
    Import(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nProcessor time per import, median of the pairs:\n");
    Plain.Print("without de-duplication", "ImportObjFile", "tinyobjloader", " (goal: at most 1.0)");
    Deduplicated.Print("with de-duplication", "ImportObjFile", "tinyobjloader",
                       " (goal: at most 1.0)");
    std::printf("Peak memory of one run above an idle process: ImportObjFile %.0f MB with "
                "de-duplication, %.0f MB without; tinyobjloader %.0f MB\n",
                Peaks[0], Peaks[1], Peaks[2]);
    benchmark::Shutdown();
    return 0;
}
