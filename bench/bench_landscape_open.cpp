// Opening a landscape of 64 x 64 patches as korvel does when one is chosen: its folders, the
// object catalogue of 200 models, the document with every patch's texture reduced (the View
// menu's "Draw textures" is on by default), and the first draw into a 1920 x 1080 view; against
// reading the same files into memory, both warm, in the same run. Two openings are measured:
// the first one, which reduces the full-size textures and writes the reduced copies, and every
// later one, which reads those copies. Ratios are of processor time (the whole process); the
// peak memory of an opening is the process's peak while it runs over what it held before.
// bench_landscape_open --patches=128 opens a landscape of 128 x 128 patches instead.

#include "GeneratedLandscape.h"
#include "engine/DX11File.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeFolders.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ModelFiles.h"
#include "landscape_editing/core/ObjectTypes.h"
#include "platform/Ini.h"
#include "platform/image/Dds.h"

#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kModels = 200;
constexpr int kTextureSize = 256; // full-size textures: BC1 with their mipmaps
int patchesASide = 64;

// Kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS").
long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0 && line.size() > std::strlen(key) &&
            line[std::strlen(key)] == ':')
            return std::stol(line.substr(std::strlen(key) + 1));
    return 0;
}

// Starts the peak resident size afresh from the present one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Clock {
    double wall = 0, cpu = 0;
    static double CpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }
    template <typename Work> void Add(Work&& work) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = CpuNow();
        work();
        cpu += CpuNow() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
};

// An n x n square of vertices bent into a roof, cut into a few objects, as a house model.
void WriteModel(const std::string& path, int n, float size) {
    TDX11File model(true);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = size * (float(i) / float(n - 1) - 0.5f);
            const float y = size * (float(j) / float(n - 1) - 0.5f);
            model.Vertices.push_back(
                {x, y, size - std::fabs(x), 0, 0, 1, float(i) / float(n), float(j) / float(n)});
        }
    constexpr int kParts = 4;
    for (int part = 0; part < kParts; ++part) {
        TDX11Object o;
        o.Name = "part" + std::to_string(part);
        o.Material.Color = {0.8f, 0.7f, 0.6f, 1};
        o.FirstIndex = int(model.Indices.size());
        for (int j = part * (n - 1) / kParts; j < (part + 1) * (n - 1) / kParts; ++j)
            for (int i = 0; i < n - 1; ++i) {
                const auto k = std::uint32_t(j * n + i), row = std::uint32_t(n);
                for (std::uint32_t idx : {k, k + 1, k + row + 1, k, k + row + 1, k + row})
                    model.Indices.push_back(idx);
            }
        o.IndexCount = int(model.Indices.size()) - o.FirstIndex;
        o.VertexCount = int(model.Vertices.size());
        model.Objects.push_back(o);
    }
    model.LODGroups = {{0, kParts}};
    if (!model.WriteC3DFile(path, false))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// A full-size texture: BC1 with every mipmap, as the converter writes them.
TBytes TextureFile() {
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    std::vector<platform::image::RgbaImage> levels;
    for (int size = kTextureSize; size >= 1; size /= 2) {
        platform::image::RgbaImage level(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                std::uint8_t* p = level.pixel(x, y);
                p[0] = std::uint8_t(x * 256 / size);
                p[1] = std::uint8_t(96 + 64 * std::sin(x * 0.05) * std::cos(y * 0.07));
                p[2] = std::uint8_t((x * 7) ^ (y * 3));
                p[3] = 255;
            }
        levels.push_back(std::move(level));
    }
    dds.faces = {std::move(levels)};
    auto bytes = platform::image::writeDds(dds, {8, true});
    return bytes ? std::move(*bytes.value) : TBytes();
}

// The generated landscape in an install folder, with its models and full-size textures.
struct Install {
    bench::GeneratedLandscape land{patchesASide * 64, "Landscapes/Big"};
    std::string folder = land.dir.path().toStdString() + "/";
    std::vector<std::string> models;
    std::vector<std::string> textures;
    platform::TIniFile settings{folder + "Settings.ini"};

    Install() {
        const std::string objects = land.folder + "/World/Objects/";
        QDir().mkpath(QString::fromStdString(objects));
        for (int n = 0; n < kModels; ++n) {
            const std::string name = n == 0   ? "House"
                                     : n == 1 ? "Mast"
                                              : "Model" + std::to_string(n);
            models.push_back(objects + name + ".c3d");
            WriteModel(models.back(), 24 + n % 16, 8 + float(n % 5));
        }
        const std::string full = land.folder + "/Textures/";
        QDir().mkpath(QString::fromStdString(full));
        const TBytes texture = TextureFile();
        for (int px = 0; px < patchesASide; ++px)
            for (int py = 0; py < patchesASide; ++py) {
                textures.push_back(full + PatchFileName("t", px, py, 3, ".dds"));
                WriteFileBytes(textures.back(), texture);
            }
    }

    std::string SmallFolder() const { return land.folder + "/Working/Textures/Small"; }
    void RemoveReducedCopies() const {
        QDir(QString::fromStdString(SmallFolder())).removeRecursively();
    }
    std::vector<std::string> ReducedCopies() const {
        std::vector<std::string> copies;
        for (const std::string& t : textures)
            copies.push_back(SmallFolder() + "/" + t.substr(t.rfind('/') + 1));
        return copies;
    }

    // What the window does when the landscape is chosen.
    void Open() const {
        CreateLandscapeFolders(folder, "Big");
        std::vector<std::string> unreadable;
        const TObjectCatalogue catalogue = LoadObjectTypes(folder, "Big", settings, &unreadable);
        TLandscapeMapRenderer renderer;
        renderer.Switches = TViewSwitches{};
        renderer.Layers.GroundObjects = true; // the layer list's first row is current
        renderer.AirportDisplay.DrawNames = renderer.AirportDisplay.DrawSurfaces = true;
        QImage shown;
        renderer.Show = [&shown](const QImage& image) { shown = image; };
        TLandscapeSettings s;
        s.DrawTextures = renderer.Switches.DrawTextures;
        s.DrawLowResForestMap = renderer.Switches.DrawLowResForestMap;
        s.InstallFolder = folder;
        s.ChosenLandscape = "Big";
        s.ViewWidth = kWidth;
        s.ViewHeight = kHeight;
        TLandscapeServices services;
        services.Catalogue = &catalogue;
        services.Renderer = &renderer;
        TLandscape landscape(LandscapeDocumentPath(folder, "Big"), s, services);
        benchmark::DoNotOptimize(shown.constBits());
        if (!unreadable.empty() || landscape.PatchTextures.empty() ||
            landscape.PatchTextures.back().Empty())
            std::fprintf(stderr, "the landscape did not open whole\n");
    }
};

Install& TheInstall() {
    static Install install;
    return install;
}

void ReadAll(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        benchmark::DoNotOptimize(ReadFileBytes(f).data());
}

// first: the reduced copies are removed before each opening, which then writes them again.
void OpenVsRead(benchmark::State& state, bool first) {
    Install& install = TheInstall();
    std::vector<std::string> files = install.land.files;
    files.insert(files.end(), install.models.begin(), install.models.end());
    const std::vector<std::string> textures = first ? install.textures : install.ReducedCopies();
    files.insert(files.end(), textures.begin(), textures.end());
    if (!first && !QDir(QString::fromStdString(install.SmallFolder())).exists())
        install.Open(); // the copies a first opening leaves
    Clock read, open;
    double peakKb = 0, ratioMin = 1e9, ratioMax = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            install.RemoveReducedCopies();
        state.ResumeTiming();
        const double readBefore = read.cpu, openBefore = open.cpu;
        // Freed memory goes back to the system first: each side starts as a fresh program does.
        malloc_trim(0);
        read.Add([&] { ReadAll(files); });
        malloc_trim(0);
        const long before = StatusKilobytes("VmRSS");
        ResetPeak();
        open.Add([&] { install.Open(); });
        peakKb = std::max(peakKb, double(StatusKilobytes("VmHWM") - before));
        const double ratio = (open.cpu - openBefore) / (read.cpu - readBefore);
        ratioMin = std::min(ratioMin, ratio);
        ratioMax = std::max(ratioMax, ratio);
    }
    const double n = double(state.iterations());
    state.counters["open_cpu_ms"] = 1000 * open.cpu / n;
    state.counters["read_cpu_ms"] = 1000 * read.cpu / n;
    state.counters["open_wall_ms"] = 1000 * open.wall / n;
    state.counters["read_wall_ms"] = 1000 * read.wall / n;
    state.counters["ratio"] = open.cpu / read.cpu;
    state.counters["peak_MB"] = peakKb / 1024;
    std::printf(
        "%s opening of %d x %d patches (%zu files, %.0f MB): %.2f x the reading in "
        "processor time (%.0f ms against %.0f ms; per run %.2f to %.2f; wall clock %.0f "
        "ms against %.0f ms), peak memory of the opening %.0f MB\n",
        first ? "First" : "Later", patchesASide, patchesASide, files.size(),
        [&] {
            double bytes = 0;
            for (const std::string& f : files)
                bytes += double(QFileInfo(QString::fromStdString(f)).size());
            return bytes / 1048576;
        }(),
        open.cpu / read.cpu, 1000 * open.cpu / n, 1000 * read.cpu / n, ratioMin, ratioMax,
        1000 * open.wall / n, 1000 * read.wall / n, peakKb / 1024);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is known
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--patches=", 10) == 0)
            patchesASide = std::max(1, std::atoi(argv[i] + 10));
    // Text on the map needs the font database of a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("OpenLandscape/first", OpenVsRead, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1) // one opening reduces every texture: long enough alone
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("OpenLandscape/later", OpenVsRead, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->MeasureProcessCPUTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
