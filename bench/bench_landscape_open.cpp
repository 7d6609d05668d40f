// Opening a landscape of 64 x 64 patches (4096 x 4096 grid points) with its placed objects,
// airports, turnpoints, calibration points and albedo map, against reading the same files'
// bytes in the same run. The ratio is reported as the counter "ratio".

#include "GeneratedLandscape.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/Landscape.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using bench::GeneratedLandscape;
using bench::Landscape;

double Seconds(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_OpenLandscape(benchmark::State& state) {
    GeneratedLandscape& land = Landscape();
    TObjectCatalogue catalogue;
    catalogue.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
    catalogue.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
    TLandscapeSettings settings;
    settings.DrawTextures = false;
    double open = 0, read = 0;
    for (auto _ : state) {
        read += Seconds([&] {
            for (const std::string& f : land.files)
                benchmark::DoNotOptimize(ReadFileBytes(f).data());
        });
        open += Seconds([&] {
            TLandscape opened(land.base, settings,
                              {nullptr, nullptr, &catalogue, nullptr, nullptr});
            benchmark::DoNotOptimize(opened.MaxHeight);
        });
    }
    state.counters["open_ms"] = 1000 * open / double(state.iterations());
    state.counters["read_ms"] = 1000 * read / double(state.iterations());
    state.counters["ratio"] = open / read;
}

} // namespace

BENCHMARK(BM_OpenLandscape)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
