// pellora's "Load" button on a generated install of 500, 1,000 and 3,000 landscapes, each laid
// out like the sample landscape (about 100 files in ten folders: terrain, heights, forests,
// airports, textures, autogen), run the way a user runs it: the shown main window, its Load
// click, under a QApplication (offscreen without a display). Against it, in the same run and
// both warm: a walk of the same landscape folders summing their files' sizes, as du does.
// Goal: at 3,000 landscapes, processor time at most 2 times the walk's.
//
// Each size prints the medians of both sides, the ratio and the number of rows listed.
#include "PairedTimes.h"

#include "landscape_checking/app/window/Form1.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/tests/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace checking;

void write(const fs::path& p, std::size_t bytes) {
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

// One landscape shaped like the sample one; which optional parts it has varies with its number.
void makeLandscape(const fs::path& landscapes, int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "Scene%04d", n);
    const std::string name = buffer;
    const fs::path l = landscapes / name;
    for (const char* sub : {"Textures", "Working/ForestMaps", "Autogen/Textures", "World/Objects",
                            "ForestMaps", "Airports", "HeightMaps"})
        fs::create_directories(l / sub);
    if (n % 7 != 0)
        std::ofstream(l / (name + ".ini")) << "[General]\nVersion=1." << n % 10 << "\n";
    if (n % 3 != 0)
        write(l / (name + ".tdm"), 64);
    if (n % 2 == 0)
        write(l / (name + ".tm3"), 64);
    for (const char* ext : {".trn", ".obj", ".apt", ".air", ".cup", ".tha", ".fha", ".aha"})
        write(l / (name + ext), 200);
    for (int i = 0; i < 24; ++i)
        write(l / "HeightMaps" / ("h" + std::to_string(i) + ".tr3"), 100);
    for (int i = 0; i < 16; ++i) {
        write(l / "ForestMaps" / ("f" + std::to_string(i) + ".for"), 50);
        write(l / "Working/ForestMaps" / ("f" + std::to_string(i) + ".bmp"), 50);
    }
    for (int i = 0; i < 20; ++i)
        write(l / "Textures" / ("t" + std::to_string(i) + ".dds"), 300);
    for (int i = 0; i < 4; ++i) {
        write(l / "Airports" / ("a" + std::to_string(i) + ".c3d"), 100);
        write(l / "World/Objects" / ("o" + std::to_string(i) + ".c3d"), 100);
        write(l / "Autogen/Textures" / ("g" + std::to_string(i) + ".dds"), 100);
    }
}

struct Install {
    fixtures::Tree tree;
    fs::path base = tree.path("Base");
    std::vector<fs::path> folders;

    explicit Install(int count) {
        const fs::path landscapes = base / "Landscapes";
        for (int n = 0; n < count; ++n)
            makeLandscape(landscapes, n);
        for (const auto& e : fs::directory_iterator(landscapes))
            folders.push_back(e.path());
    }
};

Install& install(int count) {
    static std::map<int, std::unique_ptr<Install>> made;
    auto& slot = made[count];
    if (!slot)
        slot = std::make_unique<Install>(count);
    return *slot;
}

// The reference: every file of every landscape folder visited and its size summed.
std::uint64_t walk(const std::vector<fs::path>& folders) {
    std::uint64_t total = 0;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code sec;
            if (it->symlink_status(sec).type() == fs::file_type::regular)
                total += it->file_size(sec);
        }
    }
    return total;
}

// The program's window as main() makes it, the settings file in the install's temporary folder.
struct Window {
    fixtures::RegistryHome registry;
    TSystemClock clock;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    TChecks checks;
    std::unique_ptr<TForm1> form;

    explicit Window(const Install& in) {
        TForm1Services s;
        s.settingsPath = in.tree.path("pellora.ini");
        s.executableDir = in.tree.root() + "/";
        s.clock = &clock;
        s.messages = &messages;
        s.files = &files;
        s.checks = &checks;
        form = std::make_unique<TForm1>(s);
        form->show();
        form->DirectoryEdit1->setText(QString::fromStdString(in.base.string()));
        QCoreApplication::processEvents();
    }
};

void BM_Load(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Install& in = install(count);
    Window window(in);
    int rows = 0;
    auto load = [&] {
        window.form->LoadClick();
        QCoreApplication::processEvents(); // what the click leaves for the event loop
        rows = window.form->ListScenes->topLevelItemCount();
    };
    auto reference = [&] { benchmark::DoNotOptimize(walk(in.folders)); };
    reference(); // both sides warm
    load();
    TPairedTimes times;
    times.Run(state, reference, load);
    const std::string label = std::to_string(count) + " landscapes";
    times.Print(label.c_str(), "Load", "walk", count == 3000 ? " (goal <= 2)" : "");
    state.counters["rows"] = rows;
    state.counters["ratio_to_walk"] = times.Ratio();
}
BENCHMARK(BM_Load)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The window is shown; without a display it is drawn offscreen.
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
