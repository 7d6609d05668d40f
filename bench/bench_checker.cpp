// pellora's Developer check over a generated landscape with 20,000 placed objects (400 models)
// and 2,000 autogen models, every scope ticked (airports, placed objects, autogen objects, all
// objects, usage), run the way the verify button runs it: TVerification with the plugged-in
// checks, under a QApplication whose event loop is pumped wherever the driver asks the window
// to process its events. Against it, in the same run and both warm: cat of every file the check
// reads (the placement and airport lists and every model file), each read once.
// Goal: processor time at most 3 times cat's.
//
// Two option sets: the window's defaults (Tree on, Minimum detail) and every option on
// (Tree, Hexa, ghost listing, Standard detail). Each prints the ratio of processor times, both
// sides' times, how often the event loop ran per check, and the check's peak resident memory.
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/Verification.h"
#include "landscape_checking/tests/CheckFixture.h"
#include "landscape_checking/tests/Fixtures.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace checking;
using namespace checking::testing;

struct Landscape {
    TempDir dir;
    fs::path base = dir.path() / "Base";
    fs::path L = base / "Landscapes/S";
    std::vector<std::string> read; // the files the check reads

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
            if (entry.is_regular_file() && entry.path().extension() != ".dds")
                read.push_back(entry.path().string());
    }
};

Landscape& landscape() {
    static Landscape instance;
    return instance;
}

// The reference: every file the check reads, read once as cat reads it.
void cat(const std::vector<std::string>& files) {
    static char buffer[128 * 1024];
    for (const auto& f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
}

// The window's part in a run: only the event pumping costs anything here.
struct PumpingUi : ICheckUi {
    long long pumped = 0;
    void processEvents() override {
        ++pumped;
        QCoreApplication::processEvents();
    }
};

TRunOptions developerOptions(bool everything) {
    TRunOptions o;
    o.type = TypeDeveloper;
    o.scopes.fill(true);
    o.tree = true;
    o.detail = everything ? DetailStandard : DetailMinimum;
    o.hexa = o.fixGhosts = everything;
    o.baseDir = o.installFolder = landscape().base.string();
    return o;
}

// One click of the verify button on landscape S, as a fresh window would run it.
long long verify(const TRunOptions& options) {
    TChecks checks;
    TReport report;
    TCheckState state;
    PumpingUi ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    TSystemClock clock;
    TVerification(checks, report, state, ui, messages, files, clock).run(options, {"S"});
    benchmark::DoNotOptimize(report.lines().size());
    return ui.pumped;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A memory figure of the process in kB, by its name in /proc/self/status ("VmRSS:").
long statusKb(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}
// The process's resident peak in kB since the last reset; resetting lets one check's peak be
// told apart from what the fixture and earlier checks left.
long peakKb() {
    return statusKb("VmHWM:");
}
long residentKb() {
    return statusKb("VmRSS:");
}
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Alternates cat and the check in every iteration and compares their processor times.
void ratioToCat(benchmark::State& state, bool everything) {
    const Landscape& l = landscape();
    const TRunOptions options = developerOptions(everything);
    cat(l.read); // both sides warm
    verify(options);
    double reference = 0, checked = 0;
    long long pumped = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        cat(l.read);
        const double t1 = cpuSeconds();
        pumped = verify(options);
        const double t2 = cpuSeconds();
        reference += t1 - t0;
        checked += t2 - t1;
    }
    // The peak, untimed: what earlier checks freed goes back first, so it does not hide this
    // one's peak.
    malloc_trim(0);
    const long before = residentKb();
    resetPeak();
    verify(options);
    const long peak = peakKb() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(l.read.size());
    state.counters["cat_ms"] = reference / n * 1e3;
    state.counters["check_ms"] = checked / n * 1e3;
    state.counters["ratio_to_cat"] = reference > 0 ? checked / reference : 0;
    state.counters["pumps"] = static_cast<double>(pumped);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}

void BM_DeveloperCheckDefaults(benchmark::State& state) {
    ratioToCat(state, false);
}
BENCHMARK(BM_DeveloperCheckDefaults)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(4)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

void BM_DeveloperCheckEveryOption(benchmark::State& state) {
    ratioToCat(state, true);
}
BENCHMARK(BM_DeveloperCheckEveryOption)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(4)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The checker pumps a widget application's events; without a display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
