// The Terragen export of a landscape of 64 x 64 patches (256 tiles of 257 x 257 heights), against
// `cat` writing the same bytes into as many files in the same run. Goal: at most 2.
#include "GeneratedLandscape.h"
#include "bench/RatioReporter.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/Process.h"

#include <QDir>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TLandscape> Opened;
std::vector<std::string> TileFiles;
std::string CopyFolder;

void TerragenExport(benchmark::State& State) {
    for (auto _ : State)
        if (!Opened->ExportTerragenTiles())
            State.SkipWithError("the export failed");
}

// One shell starts `cat` once per tile file, as a script copying the tiles would.
void CatTheSameBytes(benchmark::State& State) {
    std::vector<std::string> Arguments = {
        "-c", "out=$1; shift; for f; do cat \"$f\" > \"$out/${f##*/}\"; done", "sh", CopyFolder};
    Arguments.insert(Arguments.end(), TileFiles.begin(), TileFiles.end());
    for (auto _ : State) {
        const auto Run = platform::process::runAndWait("/bin/sh", Arguments);
        if (!Run.started || Run.exitCode != 0)
            State.SkipWithError("cat failed");
    }
}

BENCHMARK(CatTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TerragenExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    bench::GeneratedLandscape& Land = bench::Landscape();
    TLandscapeSettings Settings;
    Settings.DrawTextures = false;
    Opened = std::make_unique<TLandscape>(
        Land.base, Settings, TLandscapeServices{nullptr, nullptr, nullptr, nullptr, nullptr});
    // The tiles of a first export are the bytes the reference writes.
    if (!Opened->ExportTerragenTiles())
        return 1;
    const QString Tiles = Land.dir.path() + "/Big/Working/Terragen/Tiles";
    for (const QString& Name : QDir(Tiles).entryList(QDir::Files, QDir::Name))
        TileFiles.push_back((Tiles + "/" + Name).toStdString());
    CopyFolder = Land.dir.path().toStdString() + "/Copies";
    QDir().mkpath(QString::fromStdString(CopyFolder));
    std::printf("%zu tiles\n", TileFiles.size());

    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Cat = Reporter.SecondsPerIteration("CatTheSameBytes/iterations:5/real_time");
    const double Export = Reporter.SecondsPerIteration("TerragenExport/iterations:5/real_time");
    if (Cat > 0 && Export > 0)
        std::printf("Terragen export / cat of the same bytes: %.2f (goal: at most 2)\n",
                    Export / Cat);
    benchmark::Shutdown();
    return 0;
}
