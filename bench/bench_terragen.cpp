// The Terragen export of a landscape of 64 x 64 patches (256 tiles of 257 x 257 heights), against
// this process writing the same bytes into as many files, as durably as the export writes them
// (a temporary file beside each, written, synced to the disk and renamed over it), in the same
// run. Goal: at most 2.
#include "GeneratedLandscape.h"
#include "bench/RatioReporter.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/Landscape.h"

#include <QDir>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

std::unique_ptr<TLandscape> Opened;
std::vector<std::pair<std::string, TBytes>> Tiles; // copy path, bytes
constexpr const char* kReference = "WriteTheSameFilesDurably/iterations:5/real_time";
constexpr const char* kExport = "TerragenExport/iterations:5/real_time";

void TerragenExport(benchmark::State& State) {
    for (auto _ : State)
        if (!Opened->ExportTerragenTiles())
            State.SkipWithError("the export failed");
}

bool WriteDurably(const std::string& Path, const TBytes& Bytes) {
    std::string Temporary = Path + ".XXXXXX";
    const int Fd = ::mkstemp(Temporary.data());
    if (Fd < 0)
        return false;
    bool Ok = ::write(Fd, Bytes.data(), Bytes.size()) == ssize_t(Bytes.size());
    Ok = ::fsync(Fd) == 0 && Ok;
    Ok = ::close(Fd) == 0 && Ok;
    return Ok && ::rename(Temporary.c_str(), Path.c_str()) == 0;
}

void WriteTheSameFilesDurably(benchmark::State& State) {
    for (auto _ : State)
        for (const auto& [Path, Bytes] : Tiles)
            if (!WriteDurably(Path, Bytes)) {
                State.SkipWithError("a copy could not be written");
                return;
            }
}

BENCHMARK(WriteTheSameFilesDurably)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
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
    const QString TileFolder = Land.dir.path() + "/Big/Working/Terragen/Tiles";
    const QString CopyFolder = Land.dir.path() + "/Copies";
    QDir().mkpath(CopyFolder);
    for (const QString& Name : QDir(TileFolder).entryList(QDir::Files, QDir::Name))
        Tiles.emplace_back((CopyFolder + "/" + Name).toStdString(),
                           ReadFileBytes((TileFolder + "/" + Name).toStdString()));
    std::printf("%zu tiles\n", Tiles.size());

    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Reference = Reporter.SecondsPerIteration(kReference);
    const double Export = Reporter.SecondsPerIteration(kExport);
    if (Reference > 0 && Export > 0)
        std::printf("Terragen export / one process writing the same files as durably (temporary "
                    "file, sync, rename): %.2f, wall clock %.0f ms against %.0f ms (goal: at most "
                    "2)\n",
                    Export / Reference, Export * 1e3, Reference * 1e3);
    benchmark::Shutdown();
    return 0;
}
