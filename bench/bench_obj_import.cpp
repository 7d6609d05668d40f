// Importing a Wavefront OBJ of about one million triangles, against tinyobjloader parsing the
// same file in the same run. Goal: the ratio stays at or below 1.5 without de-duplication.
#include "bench/RatioReporter.h"
#include "engine/DX11File.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <fstream>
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

void TinyObjLoader(benchmark::State& State) {
    for (auto _ : State) {
        tinyobj::ObjReaderConfig Config;
        Config.triangulate = false;
        tinyobj::ObjReader Reader;
        if (!Reader.ParseFromFile(ObjFile, Config))
            State.SkipWithError("tinyobjloader refused the file");
        benchmark::DoNotOptimize(Reader.GetAttrib().vertices.data());
    }
}

void ImportObjFile(benchmark::State& State) {
    for (auto _ : State) {
        TDX11File Model(true);
        if (!Model.ImportObjFile(ObjFile, true, false))
            State.SkipWithError("the import failed");
        benchmark::DoNotOptimize(Model.Vertices.data());
    }
}

BENCHMARK(TinyObjLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportObjFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    ObjFile = Dir.filePath("large.obj").toStdString();
    WriteLargeObj(ObjFile);
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Reference = Reporter.SecondsPerIteration("TinyObjLoader");
    const double Import = Reporter.SecondsPerIteration("ImportObjFile");
    if (Reference > 0 && Import > 0)
        std::printf("ImportObjFile / tinyobjloader on the same file: %.2f (goal: at most 1.5)\n",
                    Import / Reference);
    benchmark::Shutdown();
    return 0;
}
