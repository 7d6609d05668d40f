// Reading and clipping an OpenAir file of 5,000 blocks (polygons, circles and arcs by angles
// and by points, about half of them off the landscape or of an unused class), against reading
// the file's bytes in the same run. Goal: at most 10. The whole export, which also writes the
// backup and the clipped file and lists each removed block on stderr, is reported beside it
// (run with 2>/dev/null to keep the console quiet).
#include "bench/RatioReporter.h"
#include "engine/KxProjections.h"
#include "landscape_editing/core/Airspace.h"
#include "platform/FileRead.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Blocks = 5000;
std::string AirPath, AirText;
std::vector<TVector3> Coordinates; // (longitude, latitude) of every coordinate in the text

// A landscape of 1025 x 1025 grid points 30 m apart (30.75 km square) in UTM zone 32.
TTRNHeader Header() {
    TTRNHeader h;
    h.Width = h.Height = 1025;
    h.Resolution = h.ScaleX = h.ScaleY = 30;
    h.TranslateX = 300000;
    h.TranslateY = 5000000;
    h.ZoneNumber = 32;
    h.Hemisphere = 'N';
    return h;
}

std::string Angle(double degrees, char positive, char negative) {
    const double a = std::fabs(degrees);
    const int d = int(a), m = int((a - d) * 60);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %c", d, m, int((a - d - m / 60.0) * 3600),
                  degrees < 0 ? negative : positive);
    return text;
}

std::string Point(double x, double y) {
    const TVector3 ll = LocalToLatLon(TVector3{float(x), float(y), 0}, Header());
    Coordinates.push_back(ll);
    return Angle(ll.y, 'N', 'S') + " " + Angle(ll.x, 'E', 'W');
}

// Blocks spread over a square four times the landscape's area, centred on it.
std::string AirspaceText() {
    static const char* const Classes[] = {"R", "C", "D", "Q", "E", "CTR", "GP", "W"};
    std::string text = "* Generated airspace\r\n*\r\n";
    unsigned seed = 12345;
    const auto next = [&seed](double range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 100000 / 100000.0 * range;
    };
    for (int b = 0; b < Blocks; ++b) {
        const double x = next(61500) - 15375, y = next(61500) - 15375;
        text += std::string("AC ") + Classes[b % 8] + "\r\nAN Block " + std::to_string(b) +
                "\r\nAH FL" + std::to_string(65 + b % 60) + "\r\nAL " + std::to_string(b % 3000) +
                "ft MSL\r\n";
        switch (b % 4) {
        case 0:
            for (int k = 0; k < 6; ++k)
                text += "DP " + Point(x + 2000 * std::sin(k), y + 2000 * std::cos(k)) + "\r\n";
            break;
        case 1:
            text += "V X=" + Point(x, y) + "\r\nDC " + std::to_string(1 + b % 5) + "\r\n";
            break;
        case 2:
            text += "V X=" + Point(x, y) + "\r\nV D=-\r\nDA 2," + std::to_string(b % 360) + "," +
                    std::to_string((b * 7) % 360) + "\r\nDP " + Point(x, y) + "\r\n";
            break;
        default:
            text += "V X=" + Point(x, y) + "\r\nDB " + Point(x + 3000, y) + ", " +
                    Point(x, y - 3000) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

void WriteAir() {
    std::ofstream(AirPath, std::ios::binary | std::ios::trunc) << AirText;
}

void ReadBytes(benchmark::State& State) {
    std::vector<std::uint8_t> Bytes;
    for (auto _ : State) {
        if (platform::readRegularFile(AirPath, Bytes) != platform::ReadOutcome::Read)
            State.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(Bytes.data());
    }
}

void ReadAndClip(benchmark::State& State) {
    std::vector<std::uint8_t> Bytes;
    const TTRNHeader H = Header();
    for (auto _ : State) {
        if (platform::readRegularFile(AirPath, Bytes) != platform::ReadOutcome::Read)
            State.SkipWithError("cannot read the file");
        const TAirspaceClip Clip = ClipAirspaceText(
            std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), H);
        benchmark::DoNotOptimize(Clip.Text.data());
    }
}

// The floor of the work: each coordinate of the text turned into landscape metres.
void ConvertCoordinates(benchmark::State& State) {
    const TTRNHeader H = Header();
    for (auto _ : State)
        for (const TVector3& C : Coordinates)
            benchmark::DoNotOptimize(LatLonToLocal(C, H));
}

// What the menu command does: backup, clip and rewrite; the original is put back between runs.
void WholeExport(benchmark::State& State) {
    const TTRNHeader H = Header();
    for (auto _ : State) {
        State.PauseTiming();
        WriteAir();
        State.ResumeTiming();
        TAirspace Airspace;
        if (!Airspace.LoadAirspaceFile(AirPath, H))
            State.SkipWithError("the export failed");
    }
}

BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndClip)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeExport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir Dir;
    AirPath = Dir.path().toStdString() + "/Land.air";
    AirText = AirspaceText();
    WriteAir();
    {
        const TAirspaceClip Probe = ClipAirspaceText(AirText, Header());
        std::printf("%zu bytes; kept %zu blocks, removed %zu\n", AirText.size(),
                    Probe.Blocks.size(), Probe.Dropped.size());
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Read = Reporter.SecondsPerIteration("ReadBytes");
    const double Clip = Reporter.SecondsPerIteration("ReadAndClip");
    const double Whole = Reporter.SecondsPerIteration("WholeExport");
    const double Convert = Reporter.SecondsPerIteration("ConvertCoordinates");
    if (Read > 0 && Clip > 0)
        std::printf("reading and clipping / reading the bytes: %.2f (goal: at most 10)\n",
                    Clip / Read);
    if (Read > 0 && Convert > 0)
        std::printf("converting the %zu coordinates alone / reading the bytes: %.2f\n",
                    Coordinates.size(), Convert / Read);
    if (Read > 0 && Whole > 0)
        std::printf("whole export with backup and rewrite / reading the bytes: %.2f\n",
                    Whole / Read);
    benchmark::Shutdown();
    return 0;
}
