// Opening a landscape of 64 x 64 patches as korvel does when one is chosen: its folders, the
// object catalogue of 200 models, the document with every patch's texture reduced (the View
// menu's "Draw textures" is on by default), and the first draw into a 1920 x 1080 view; against
// reading the same files with plain read() calls into one buffer, both warm, in the same run.
// Two openings are measured: the first one, which reduces the full-size textures (1024 pixels a
// side, DXT1 with their mipmaps, as the converter writes them) and writes the reduced copies,
// and every later one, which reads those copies. Both wall-clock and processor-time ratios are
// reported (processor time of the whole process, all its threads); the peak memory of an
// opening is the process's peak while it runs over what it held before.
// bench_landscape_open --patches=128 opens a landscape of 128 x 128 patches instead;
// --threads=N makes the reduced copies on N threads instead of one a processor.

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
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kModels = 200;
constexpr int kTextureSize = 1024; // full-size textures: BC1 with their mipmaps
int patchesASide = 64;
unsigned threads = 0; // of the texture loading; 0: one a processor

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
    // The copies of the last opening moved out of the way, not removed: a file system that
    // has just freed thousands of files searches past them while it makes new ones, which a
    // user's first opening does not meet. The temporary folder goes at the end.
    void SetReducedCopiesAside() {
        const QString small = QString::fromStdString(SmallFolder());
        if (QDir(small).exists())
            QDir().rename(small, small + ".old" + QString::number(++setAside));
    }
    int setAside = 0;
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
        services.Threads = threads;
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

// One buffer for every file, as large as the largest one and page-aligned: on some processors
// the system's copy into memory that is not aligned to 32 bytes runs several times slower, which
// would flatter every ratio against it.
struct ReadBuffer {
    std::size_t size = 0;
    std::unique_ptr<char, decltype(&std::free)> bytes{nullptr, &std::free};

    explicit ReadBuffer(const std::vector<std::string>& files) {
        for (const std::string& f : files)
            size = std::max(size, std::size_t(QFileInfo(QString::fromStdString(f)).size()));
        size = (size / 4096 + 1) * 4096; // room for the read that meets the end
        bytes.reset(static_cast<char*>(std::aligned_alloc(4096, size)));
    }
};

// Each file read whole with read() calls into the one buffer, until a read meets its end.
void ReadAll(const std::vector<std::string>& files, ReadBuffer& buffer) {
    for (const std::string& f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "cannot open %s\n", f.c_str());
            continue;
        }
        for (std::size_t done = 0; done < buffer.size;) {
            const ssize_t n = ::read(fd, buffer.bytes.get() + done, buffer.size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.bytes.get());
    }
}

// first: the reduced copies are set aside before each opening, which then writes them again.
void OpenVsRead(benchmark::State& state, bool first) {
    Install& install = TheInstall();
    std::vector<std::string> files = install.land.files;
    files.insert(files.end(), install.models.begin(), install.models.end());
    const std::vector<std::string> textures = first ? install.textures : install.ReducedCopies();
    files.insert(files.end(), textures.begin(), textures.end());
    if (!first && !QDir(QString::fromStdString(install.SmallFolder())).exists())
        install.Open(); // the copies a first opening leaves
    ReadBuffer buffer(files);
    ReadAll(files, buffer); // warm, both
    Clock read, open;
    double peakKb = 0, wallMin = 1e9, wallMax = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            install.SetReducedCopiesAside();
        state.ResumeTiming();
        const double readBefore = read.wall, openBefore = open.wall;
        // Freed memory goes back to the system first: each side starts as a fresh program does.
        malloc_trim(0);
        read.Add([&] { ReadAll(files, buffer); });
        malloc_trim(0);
        const long before = StatusKilobytes("VmRSS");
        ResetPeak();
        open.Add([&] { install.Open(); });
        peakKb = std::max(peakKb, double(StatusKilobytes("VmHWM") - before));
        const double ratio = (open.wall - openBefore) / (read.wall - readBefore);
        wallMin = std::min(wallMin, ratio);
        wallMax = std::max(wallMax, ratio);
    }
    const double n = double(state.iterations());
    state.counters["open_cpu_ms"] = 1000 * open.cpu / n;
    state.counters["read_cpu_ms"] = 1000 * read.cpu / n;
    state.counters["open_wall_ms"] = 1000 * open.wall / n;
    state.counters["read_wall_ms"] = 1000 * read.wall / n;
    state.counters["wall_ratio"] = open.wall / read.wall;
    state.counters["cpu_ratio"] = open.cpu / read.cpu;
    state.counters["peak_MB"] = peakKb / 1024;
    double megabytes = 0;
    for (const std::string& f : files)
        megabytes += double(QFileInfo(QString::fromStdString(f)).size()) / 1048576;
    const std::string what = first ? "First opening of " + std::to_string(patchesASide) + " x " +
                                         std::to_string(patchesASide) + " patches with " +
                                         std::to_string(kTextureSize) + "-pixel DXT1 textures"
                                   : "Later opening of " + std::to_string(patchesASide) + " x " +
                                         std::to_string(patchesASide) + " patches (reduced copies)";
    std::printf("%s (%zu files, %.0f MB): wall clock %.2f x the reading (%.0f ms against %.0f ms; "
                "per run %.2f to %.2f; goal within %.1f x), processor time %.2f x (%.0f ms "
                "against %.0f ms; %.2f ms a patch), peak memory of the opening %.0f MB\n",
                what.c_str(), files.size(), megabytes, open.wall / read.wall, 1000 * open.wall / n,
                1000 * read.wall / n, wallMin, wallMax, first ? 3.0 : 1.5, open.cpu / read.cpu,
                1000 * open.cpu / n, 1000 * read.cpu / n,
                1000 * open.cpu / n / double(install.textures.size()), peakKb / 1024);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is known
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--patches=", 10) == 0)
            patchesASide = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--threads=", 10) == 0)
            threads = unsigned(std::max(0, std::atoi(argv[i] + 10)));
    // Text on the map needs the font database of a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("OpenLandscape/first", OpenVsRead, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3) // each opening reduces every texture: long enough alone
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
