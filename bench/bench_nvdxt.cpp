// Our DDS converter (nvdxt, as korvel starts it) against Debian's nvcompress (package libnvtt-bin,
// which bench/run.sh installs) on the same 1024 x 1024 picture, all writing DXT1 with the whole
// mip chain: nvcompress in its default mode, the slow one, and with -fast. nvcompress reads the
// picture as TGA, nvdxt as BMP. Goal: at most 1 against either mode.
// Reported: wall-clock and processor time of the child processes, and the error of each
// result's top level against the picture.
#include "bench/RatioReporter.h"
#include "landscape_editing/core/FileBytes.h"
#include "platform/Process.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

// The side of the square picture. TopLevelError walks each converted result with this same side,
// so a result's top level has to be this large.
constexpr int kSide = 1024;
// The benchmark functions receive only their State, so main hands them these paths through globals
// and must fill them before it runs the benchmarks.
std::string Folder, Nvdxt, Nvcompress;
// The keys are the strings passed to Convert, and main looks them up again by the same spelling. A
// key that differs would read as 0, because operator[] inserts a missing entry.
std::map<std::string, double> ChildCpu; // processor seconds per iteration

// A picture with the detail of a landscape texture: smooth colour fields, ridges and grain.
platform::image::Bitmap24 Picture() {
    platform::image::Bitmap24 b(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double field =
                std::sin(x * 0.013) * std::cos(y * 0.017) + std::sin((x + y) * 0.05);
            // The unsigned products wrap around by definition, so the grain is the same in every
            // run. It lies in 0..22: pixel (0, 0) gets 0 and pixel (1, 0) gets 73856093 % 23 = 11.
            const unsigned grain = (unsigned(x) * 73856093u ^ unsigned(y) * 19349663u) % 23u;
            std::uint8_t* p = b.pixel(x, y);
            p[0] = std::uint8_t(60 + 40 * field + grain);
            p[1] = std::uint8_t(110 + 50 * std::sin(x * 0.031 + field) + grain);
            p[2] = std::uint8_t(90 + 30 * std::cos(y * 0.023) + grain);
        }
    return b;
}

// An uncompressed 24-bit TGA, rows from the bottom.
TBytes Tga(const platform::image::Bitmap24& b) {
    // The header is 18 bytes, and the fields left at zero matter too: a zero descriptor in byte 17
    // puts the origin at the bottom left, which is why the last row is written first.
    TBytes out(18, 0);
    out[2] = 2;
    // Sizes are stored low byte first: 1024 becomes 0, 4.
    out[12] = std::uint8_t(b.width), out[13] = std::uint8_t(b.width >> 8);
    out[14] = std::uint8_t(b.height), out[15] = std::uint8_t(b.height >> 8);
    out[16] = 24;
    for (int y = b.height - 1; y >= 0; --y)
        out.insert(out.end(), b.pixel(0, y), b.pixel(0, y) + std::size_t(b.width) * 3);
    return out;
}

// User plus system time of the child processes that have ended and been waited for. The figure
// accumulates over the life of this process, so callers take the difference of two readings.
double ChildSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Convert(benchmark::State& State, const std::string& Key, const std::string& Program,
             const std::vector<std::string>& Arguments) {
    double Cpu = 0;
    for (auto _ : State) {
        const double Before = ChildSeconds();
        const auto T0 = std::chrono::steady_clock::now();
        const auto Run = platform::process::runAndWait(Program, Arguments);
        // The benchmarks are registered with UseManualTime, so the time set here is the one
        // reported, and the getrusage calls stay outside it.
        State.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count());
        Cpu += ChildSeconds() - Before;
        if (!Run.started || Run.exitCode != 0)
            State.SkipWithError(("cannot run " + Program).c_str());
    }
    // Stores the mean of the runs: 6 s over 3 iterations is kept as 2 s.
    ChildCpu[Key] = Cpu / double(State.iterations());
}

void Nvcompress_(benchmark::State& State) {
    Convert(State, "nvcompress", Nvcompress,
            {"-bc1", Folder + "/picture.tga", Folder + "/theirs.dds"});
}

void NvcompressFast(benchmark::State& State) {
    Convert(State, "nvcompress -fast", Nvcompress,
            {"-fast", "-bc1", Folder + "/picture.tga", Folder + "/theirs-fast.dds"});
}

void Nvdxt_(benchmark::State& State) {
    Convert(
        State, "nvdxt", Nvdxt,
        {"-file", Folder + "/picture.bmp", "-output", Folder + "/ours.dds", "-dxt1c", "-Cubic"});
}

// The iteration count and the manual timing become part of the reported name, as in
// "nvcompress/iterations:3/manual_time". Changing either means changing the names main looks up.
BENCHMARK(Nvcompress_)
    ->Name("nvcompress")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(NvcompressFast)
    ->Name("nvcompress_fast")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(Nvdxt_)->Name("nvdxt")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Root-mean-square channel error of a DDS file's top level against the picture.
double TopLevelError(const std::string& Path, const platform::image::Bitmap24& Source) {
    const auto Dds = platform::image::readDds(ReadFileBytes(Path));
    if (!Dds)
        return -1;
    // First face, largest mip level.
    const platform::image::RgbaImage& Top = Dds.value->faces[0][0];
    double Sum = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) {
                // The decoded result holds red first and the bitmap blue first, hence 2 - c: red
                // is channel 0 in one and 2 in the other.
                const double D = double(Top.pixel(x, y)[c]) - Source.pixel(x, y)[2 - c];
                Sum += D * D;
            }
    return std::sqrt(Sum / (3.0 * kSide * kSide));
}

} // namespace

int main(int argc, char** argv) {
    Nvcompress = QStandardPaths::findExecutable("nvcompress").toStdString();
    if (Nvcompress.empty()) {
        std::printf("nvcompress is not installed (apt-get install libnvtt-bin)\n");
        return 1;
    }
    Nvdxt = std::string(TARVIK_BINARY_DIR) + "/bin/nvdxt";
    QTemporaryDir Dir;
    // The folder is deleted when Dir goes out of scope, so the outputs have to be measured before
    // main returns.
    Folder = Dir.path().toStdString();
    const platform::image::Bitmap24 Source = Picture();
    platform::image::saveBmp24File(Folder + "/picture.bmp", Source);
    WriteFileBytes(Folder + "/picture.tga", Tga(Source));

    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Ours = Reporter.SecondsPerIteration("nvdxt/iterations:3/manual_time");
    const double OursCpu = ChildCpu["nvdxt"];
    const double OursError = TopLevelError(Folder + "/ours.dds", Source);
    const struct {
        const char* Name;
        const char* Benchmark;
        const char* Output;
    } Modes[] = {
        {"nvcompress", "nvcompress/iterations:3/manual_time", "/theirs.dds"},
        {"nvcompress -fast", "nvcompress_fast/iterations:3/manual_time", "/theirs-fast.dds"}};
    for (const auto& Mode : Modes) {
        const double Theirs = Reporter.SecondsPerIteration(Mode.Benchmark);
        const double TheirsCpu = ChildCpu[Mode.Name];
        // Both times must be positive for the ratio to mean anything. Ours at 0.5 s against 1.0 s
        // prints 0.50, which meets the goal.
        if (Theirs > 0 && Ours > 0)
            std::printf("nvdxt / %s, wall clock: %.2f (goal: at most 1)\n"
                        "nvdxt / %s, processor time: %.2f (%.2f s against %.2f s)\n"
                        "top-level error (RMS): nvdxt %.2f, %s %.2f\n",
                        Mode.Name, Ours / Theirs, Mode.Name,
                        TheirsCpu > 0 ? OursCpu / TheirsCpu : 0.0, OursCpu, TheirsCpu, OursError,
                        Mode.Name, TopLevelError(Folder + Mode.Output, Source));
    }
    benchmark::Shutdown();
    return 0;
}
