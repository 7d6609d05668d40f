// The Developer check (airports, placed objects, autogen models, all objects) over a generated
// landscape with 20,000 placed objects and 2,000 autogen models, against reading every file of
// the landscape once in the same run. Goal: the ratio stays at or below 3.
// The usage scope over the same landscape is measured the same way.
#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/UsageCount.h"
#include "landscape_checking/tests/CheckFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace checking;
using namespace checking::testing;

struct Landscape {
    TempDir dir;
    fs::path base = dir.path() / "Base";
    fs::path L = base / "Landscapes/S";
    std::vector<std::string> files;

    Landscape() {
        const Bytes some{1, 2, 3, 4};
        std::vector<std::string> placed;
        for (int m = 0; m < 400; ++m) {
            const std::string name = "obj" + std::to_string(m) + ".c3d";
            writeFile(L / "World/Objects" / name,
                      c3d({{"a", "Textures\\t" + std::to_string(m % 50) + ".dds"},
                           {"b", "Textures\\missing.dds"},
                           {"c", ""}}));
        }
        for (int t = 0; t < 50; ++t)
            writeFile(L / ("World/Objects/Textures/t" + std::to_string(t) + ".dds"), some);
        for (int i = 0; i < 20000; ++i)
            placed.push_back("obj" + std::to_string(i % 400) + ".c3d");
        writeFile(L / "S.obj", placements(placed));
        for (int g = 0; g < 2000; ++g) {
            std::vector<MeshSpec> meshes;
            for (int o = 0; o < 8; ++o)
                meshes.push_back({"m" + std::to_string(o),
                                  "Textures\\baked_" + std::string(6, char('a' + o % 6)) + "_r" +
                                      std::to_string(g % 40) + ".dds"});
            char name[32];
            std::snprintf(name, sizeof name, "Autogen/o%03d%03d.c3d", g / 100, g % 100);
            writeFile(L / name, c3d(meshes));
        }
        for (int s = 0; s < 40; ++s)
            writeFile(L / ("Autogen/Textures/baked_aaaaaa_r" + std::to_string(s) + ".dds"), some);
        writeFile(L / "S.apt", airports({"Field", "Other"}));
        writeFile(L / "Airports/FieldG.c3d", c3d({{"pole", ""}}));
        writeFile(L / "Airports/FieldO.c3d", c3d({{"hangar", "grass.bmp"}}));
        for (const auto& entry : fs::recursive_directory_iterator(L))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
    }
};

Landscape& landscape() {
    static Landscape instance;
    return instance;
}

// The reference: every file of the landscape read once, as cat would.
void readEveryFile(const std::vector<std::string>& files) {
    static char buffer[1 << 16];
    for (const auto& f : files) {
        FILE* in = std::fopen(f.c_str(), "rb");
        if (!in)
            continue;
        while (std::fread(buffer, 1, sizeof buffer, in) == sizeof buffer) {
        }
        std::fclose(in);
    }
}

void developerCheck(const std::string& base) {
    Harness h(base, Lang::English, 2);
    h.ctx.options.tree = true;
    h.ctx.options.hexa = true;
    h.ctx.options.fixGhosts = true;
    auto& slot = h.report.current();
    slot.scene = h.report.addRoot("S");
    slot.scope = h.report.addChild(slot.scene, "S.apt");
    ChkObjAirports(h.ctx, "S");
    slot.scope = h.report.addChild(slot.scene, "S.obj");
    ChercheObj(h.ctx, "S");
    slot.scope = h.report.addChild(slot.scene, "Autogen");
    for (const auto& path : findFiles(h.ctx.landscape("S") + "/Autogen", {".c3d"}, true)) {
        slot.file = h.report.addChild(slot.scope, path);
        Presence(h.ctx, "S", path);
    }
    benchmark::DoNotOptimize(h.report.lines().size());
}

void usageScope(const std::string& base) {
    Harness h(base, Lang::English, 2);
    h.ctx.options.tree = true;
    auto& slot = h.report.current();
    slot.scene = h.report.addRoot("S");
    UsageCount(h.ctx, "S");
    benchmark::DoNotOptimize(h.report.lines().size());
}

// Times check against reading every file once, alternating the two in each iteration.
void ratioToCat(benchmark::State& state, void (*check)(const std::string&)) {
    Landscape& l = landscape();
    double reference = 0, checked = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        readEveryFile(l.files);
        const auto t1 = Clock::now();
        check(l.base.string());
        const auto t2 = Clock::now();
        reference += std::chrono::duration<double>(t1 - t0).count();
        checked += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["files"] = static_cast<double>(l.files.size());
    state.counters["ratio_to_cat"] = reference > 0 ? checked / reference : 0;
}

void BM_DeveloperCheck(benchmark::State& state) {
    ratioToCat(state, developerCheck);
}
BENCHMARK(BM_DeveloperCheck)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UsageScope(benchmark::State& state) {
    ratioToCat(state, usageScope);
}
BENCHMARK(BM_UsageScope)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
