// Panning and zooming korvel's map through its main window, as a user does: the real window
// (offscreen platform, 1920 x 1080) over an installation whose 64 x 64-patch landscape (N x N
// with --patches N) has a full-size DXT1 texture (1024 x 1024) and its reduced copy for every
// patch, height tiles and forest layers. The map view gets the mouse and wheel events a user's hand
// makes and the event loop runs until the window is idle after each step, its paints included.
//
// Interactions, each with the height labels off and then on ("Height map" ticked), each in a
// process and window of its own that has just opened the landscape, as a user's korvel, so that
// every first visit of a zoom or place is among the steps measured:
//   pan:   a drag of 80 steps, 20 at each of the zooms 2/3, 4/3, 16/3 and 1/48 (the whole
//          landscape);
//   click: 15 zoom clicks of the pan tool from zoom 1/6, 6 in (left click) then 9 out (right
//          click) to the whole-landscape view of zoom 1/48;
//   wheel: 20 wheel notches at the mouse, 3 out to zoom 1/48, 10 in, 7 out.
// Per step it reports the processor time of the whole process (median and worst), the number of
// full document draws, and as reference the document's full redraw of the same view by a
// renderer of its own (same switches and layers, its own cache warmed by the same views),
// measured right after each step in the same run. Between steps it waits, as a user pauses,
// until the work a step left to worker threads (full-size textures read ahead of need, reduced
// copies packed) is done, and reports that work's processor time apart. Goal: 16 ms median,
// 33 ms worst, at most one full draw per step. Run it on one core:
//   taskset -c 2 bench_map_interaction [--steps] [--patches N] [--keep]
// (--keep leaves the installation for running korvel on it by hand).

#include "GeneratedLandscape.h"
#include "landscape_editing/app/window/Form1.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeFolders.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kFullTexture = 1024, kReducedTexture = 128;
constexpr int kVariants = 8;
constexpr double kMedianGoal = 0.016,
                 kWorstGoal = 0.033; // seconds of processor time a step // distinct files,
                                     // hard-linked under every patch's name

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class SilentMessages : public platform::IMessages {
public:
    int shown = 0;
    platform::Answer show(const std::string& text, const std::string&, platform::Buttons,
                          platform::Severity) override {
        ++shown;
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return platform::Answer::Ok;
    }
};

platform::image::RgbaImage Texture(int size, int variant) {
    platform::image::RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 256 / size + variant * 29);
            p[1] = std::uint8_t(y * 256 / size + variant * 13);
            p[2] = std::uint8_t(((x / 16) ^ (y / 16)) * 8 + variant * 7);
            p[3] = 255;
        }
    return image;
}

std::vector<std::uint8_t> Dds(platform::image::RgbaImage image) {
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    dds.faces = {{std::move(image)}};
    auto bytes = platform::image::writeDds(dds, {4, true});
    if (!bytes) {
        std::fprintf(stderr, "cannot write a DDS texture: %s\n", bytes.error.c_str());
        std::exit(1);
    }
    return *bytes.value;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes(path, TBytes(bytes.begin(), bytes.end()));
}

// Variant files written once, then every patch's name hard-linked to one of them: the program
// reads 4096 files of each kind while the disk holds a few.
void LinkPerPatch(const std::string& folder, const char* prefix, const char* extension,
                  const std::vector<std::string>& variants, int patches) {
    fs::create_directories(folder);
    for (int px = 0; px < patches; ++px)
        for (int py = 0; py < patches; ++py)
            fs::create_hard_link(variants[std::size_t(px * 7 + py * 3) % variants.size()],
                                 folder + "/" + PatchFileName(prefix, px, py, 3, extension));
}

// The generated landscape as an installation: Tarvik.exe, Landscapes/Big with textures, their
// reduced copies, height tiles and forest layers; the registry names it.
// Where an installation lies and the size of its landscape.
struct Place {
    std::string install, bin, config;
    int patches = 64;

    Place(const std::string& root, int patchesASide)
        : install(root + "/"), bin(root + "/bin/"), config(root + "/config"),
          patches(patchesASide) {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
};

struct Installation {
    bench::GeneratedLandscape landscape;
    Place place;

    explicit Installation(int patches)
        : landscape(patches * 64, "Landscapes/Big"),
          place(landscape.dir.path().toStdString(), patches) {
        const std::string &install = place.install, &bin = place.bin, &config = place.config;
        fs::create_directories(bin);
        fs::create_directories(config + "/tarvik");
        Write(install + "Tarvik.exe", {'M', 'Z'});
        const std::string registry = "[Software\\Tarvik3]\nInstallDir=" + install + "\n";
        Write(config + "/tarvik/registry.ini", {registry.begin(), registry.end()});

        const std::string dir = landscape.folder + "/";
        const std::string variants = install + "variants/";
        fs::create_directories(variants);
        std::vector<std::string> full, reduced, tiles, forestS, forestB;
        for (int v = 0; v < kVariants; ++v) {
            const std::string n = std::to_string(v);
            platform::image::RgbaImage texture = Texture(kFullTexture, v);
            Write(variants + "full" + n + ".dds",
                  Dds(platform::image::resizeBilinear(texture, kFullTexture, kFullTexture)));
            Write(variants + "small" + n + ".dds",
                  Dds(platform::image::resizeBilinear(texture, kReducedTexture, kReducedTexture)));
            std::vector<std::uint8_t> tile(THeightTile::kBytes);
            for (std::size_t i = 0; i < tile.size(); i += 2) {
                const int height = 300 + int(i / 2 % 193) * 2 + int(i / 2 / 193) + v * 11;
                tile[i] = std::uint8_t(height & 0xFF);
                tile[i + 1] = std::uint8_t(height >> 8);
            }
            Write(variants + "tile" + n + ".tr3", tile);
            for (const char* layer : {"s", "b"}) {
                platform::image::Bitmap24 bitmap(512, 512);
                for (int y = 0; y < 512; ++y)
                    for (int x = 0; x < 512; ++x)
                        if ((x / 37 + y / 53 + v + (layer[0] == 'b')) % 3 == 0)
                            bitmap.pixel(x, y)[1] = 120;
                const std::string path = variants + layer + n + ".bmp";
                platform::image::saveBmp24File(path, bitmap);
                (layer[0] == 's' ? forestS : forestB).push_back(path);
            }
            full.push_back(variants + "full" + n + ".dds");
            reduced.push_back(variants + "small" + n + ".dds");
            tiles.push_back(variants + "tile" + n + ".tr3");
        }
        LinkPerPatch(dir + "Textures", "t", ".dds", full, patches);
        LinkPerPatch(dir + "Working/Textures/Small", "t", ".dds", reduced, patches);
        LinkPerPatch(dir + "HeightMaps", "h", ".tr3", tiles, patches);
        LinkPerPatch(dir + "Working/ForestMaps", "s", ".bmp", forestS, patches);
        LinkPerPatch(dir + "Working/ForestMaps", "b", ".bmp", forestB, patches);
        // Opened before and installed a while ago, as a landscape a user opens is: its folders
        // are there and have not changed for an hour.
        CreateLandscapeFolders(install, "Big");
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_directory())
                fs::last_write_time(entry.path(),
                                    fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

// Stands between the document and the window's map drawing: counts the window's full draws and
// draws the reference, the same view by a renderer of its own into an image of its own.
class CountingRenderer : public ILandscapeRenderer {
public:
    explicit CountingRenderer(ILandscapeRenderer* window) : window_(window) {}
    void Draw(TLandscape& land) override {
        ++draws;
        window_->Draw(land);
    }
    double Reference(TLandscape& land) {
        if (const auto* drawing = dynamic_cast<TLandscapeMapRenderer*>(window_)) {
            reference_.Switches = drawing->Switches;
            reference_.Layers = drawing->Layers;
            reference_.AirportDisplay = drawing->AirportDisplay;
        }
        if (image_.size() != land.ViewBitmap.size())
            image_ = QImage(land.ViewBitmap.size(), land.ViewBitmap.format());
        std::swap(image_, land.ViewBitmap);
        const double start = ProcessSeconds();
        reference_.Draw(land);
        const double seconds = ProcessSeconds() - start;
        std::swap(image_, land.ViewBitmap);
        return seconds;
    }
    ILandscapeRenderer* Inner() const { return window_; }
    int draws = 0;

private:
    ILandscapeRenderer* window_;
    TLandscapeMapRenderer reference_;
    QImage image_;
};

struct Steps {
    std::vector<double> seconds, reference, background;
    std::vector<int> draws;
};

class Session {
public:
    explicit Session(const Place& place) : middle(place.patches / 2) {
        TForm1Services services;
        services.settingsPath = place.bin + "Settings.ini";
        services.executableDir = place.bin;
        services.messages = &messages;
        services.hashMessages = &messages;
        window = std::make_unique<TForm1>(services);
        window->resize(1920, 1080);
        window->show();
        Settle();
        QComboBox* chooser = window->LandscapeChooser();
        chooser->setCurrentIndex(chooser->findText("Big"));
        const double start = ProcessSeconds();
        emit chooser->textActivated("Big");
        Settle();
        openSeconds = ProcessSeconds() - start;
        if (!window->LandscapeOpen()) {
            std::fprintf(stderr, "the generated landscape did not open\n");
            std::exit(1);
        }
        counter = std::make_unique<CountingRenderer>(land().Services.Renderer);
        land().Services.Renderer = counter.get();
    }
    ~Session() {
        if (window && window->Landscape())
            land().Services.Renderer = counter->Inner();
    }

    TLandscape& land() { return *window->Landscape(); }
    QWidget* map() { return window->MapView(); }

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    void SetLabels(bool on) {
        window->LayerList()->item(1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        Settle();
    }
    void PanTool() {
        QToolButton* pan = window->ToolPanels().MainToolButton(TMainTool::Pan);
        if (!pan->isChecked())
            pan->click();
        Settle();
    }
    // The view state a session reaches by clicks: zoom and centre set, loaders run, drawn.
    void Show(float zoom, double cx, double cy) {
        land().Zoom = zoom;
        land().ViewCentre[0] = cx;
        land().ViewCentre[1] = cy;
        land().UpdateVisibleTextures();
        land().LoadPatchForest(cx, cy);
        land().LoadVisibleHeightTiles();
        land().Draw();
        Settle();
    }

    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), map()->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : held,
                          Qt::NoModifier);
        QApplication::sendEvent(map(), &event);
    }
    void Wheel(QPoint at, int delta) {
        QWheelEvent event(QPointF(at), map()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map(), &event);
    }

    // Times one step: the events and the event loop until idle; then the reference.
    void Step(Steps& into, const std::function<void()>& events) {
        const int before = counter->draws;
        const double start = ProcessSeconds();
        events();
        Settle();
        into.seconds.push_back(ProcessSeconds() - start);
        into.draws.push_back(counter->draws - before);
        // The user's pause: the work the step left to the worker threads is done.
        const double pause = ProcessSeconds();
        land().WaitForTextureWork();
        into.background.push_back(ProcessSeconds() - pause);
        into.reference.push_back(counter->Reference(land()));
        if (printSteps)
            std::printf("  step %3zu: %6.1f ms, %d draw(s), zoom %.4f, reference %.1f ms, "
                        "background %.1f ms\n",
                        into.seconds.size(), 1e3 * into.seconds.back(), into.draws.back(),
                        land().Zoom, 1e3 * into.reference.back(), 1e3 * into.background.back());
    }

    Steps Pan() {
        Steps steps;
        const QPoint start(900, 520);
        const struct {
            float zoom;
            QPoint step;
        } legs[] = {{2.0f / 3, {-24, -14}},
                    {4.0f / 3, {-21, -13}},
                    {16.0f / 3, {-9, -6}},
                    {1.0f / 48, {-24, -14}}};
        for (const auto& leg : legs) {
            Show(leg.zoom, middle - 0.3, middle + 0.2);
            QPoint at = start;
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
            for (int n = 0; n < 20; ++n) {
                at += leg.step;
                Step(steps, [&] { Mouse(QEvent::MouseMove, Qt::LeftButton, at); });
            }
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
            Settle();
        }
        return steps;
    }

    Steps Clicks() {
        Steps steps;
        Show(1.0f / 6, middle + 0.3, middle + 0.6);
        const QPoint points[] = {{700, 400}, {1000, 600}, {820, 500}};
        for (int n = 0; n < 6; ++n) {
            const QPoint at = points[n % 3];
            Step(steps, [&] {
                Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
                Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
            });
        }
        // Out to the whole-landscape view of zoom 1/48.
        for (int n = 0; n < 9; ++n) {
            const QPoint at = points[(n + 1) % 3];
            Step(steps, [&] {
                Mouse(QEvent::MouseButtonPress, Qt::RightButton, at);
                Mouse(QEvent::MouseButtonRelease, Qt::RightButton, at);
            });
        }
        return steps;
    }

    Steps Wheel() {
        Steps steps;
        Show(1.0f / 6, middle + 0.3, middle + 0.6);
        const QPoint points[] = {{640, 380}, {1100, 650}, {900, 540}, {760, 700}};
        // Out to the whole-landscape view of zoom 1/48, in to 21.3 and out to 1/6.
        for (int n = 0; n < 20; ++n) {
            const int delta = n < 3 || n >= 13 ? -120 : 120;
            const QPoint at = points[n / 5];
            Step(steps, [&] { Wheel(at, delta); });
        }
        return steps;
    }

    SilentMessages messages;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<CountingRenderer> counter;
    double openSeconds = 0;
    bool printSteps = false; // --steps: every step's figures as it is made
    double middle;           // the landscape's middle, in patches
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* name, const Steps& s) {
    const double median = Median(s.seconds),
                 worst = *std::max_element(s.seconds.begin(), s.seconds.end());
    const double reference = Median(s.reference);
    const int mostDraws = *std::max_element(s.draws.begin(), s.draws.end());
    double meanDraws = 0;
    for (int d : s.draws)
        meanDraws += d;
    meanDraws /= double(s.draws.size());
    double background = 0;
    for (double b : s.background)
        background += b;
    background /= double(s.background.size());
    const double mostBackground = *std::max_element(s.background.begin(), s.background.end());
    const bool met = median <= kMedianGoal && worst <= kWorstGoal && mostDraws <= 1;
    std::printf("%-18s %5zu %7.1f %7.1f %6.2f %4d %9.1f %7.2f %7.2f %7.1f %7.1f  %s\n", name,
                s.seconds.size(), 1e3 * median, 1e3 * worst, meanDraws, mostDraws, 1e3 * reference,
                reference > 0 ? median / reference : 0, reference > 0 ? worst / reference : 0,
                1e3 * background, 1e3 * mostBackground, met ? "met" : "MISSED");
}

void PrintHeader() {
    std::printf("processor time per step (ms), full document draws per step, and the reference:\n"
                "the document's full redraw of the same view in the same run. Each row runs in a\n"
                "process and window of its own that has just opened the landscape, so the first\n"
                "visit of every zoom and place is among its steps. After each step the bench\n"
                "waits, as a user pauses, until the work the step left to worker threads is done;\n"
                "that work's processor time is shown apart (background)\n");
    std::printf("%-18s %5s %7s %7s %6s %4s %9s %7s %7s %7s %7s  %s\n", "interaction", "steps",
                "median", "worst", "draws", "most", "reference", "median/", "worst/", "backgr.",
                "backgr.", "goal");
    std::printf("%-18s %5s %7s %7s %6s %4s %9s %7s %7s %7s %7s\n", "", "", "", "", "mean", "",
                "median", "ref", "ref", "mean", "worst");
}

// The rows of the table, each measured in a process of its own (a user's korvel that has just
// opened the landscape, its memory not yet grown by an earlier window).
struct Row {
    const char* name;
    bool labels;
    Steps (Session::*run)();
};
constexpr Row kRows[] = {
    {"pan labels off", false, &Session::Pan},     {"click labels off", false, &Session::Clicks},
    {"wheel labels off", false, &Session::Wheel}, {"pan labels on", true, &Session::Pan},
    {"click labels on", true, &Session::Clicks},  {"wheel labels on", true, &Session::Wheel},
};

int RunRow(int row, const Place& place, bool printSteps, int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Session session(place);
    if (row == 0) {
        std::printf("%d x %d patches; opening the landscape: %.0f ms of processor time; map view "
                    "%d x %d\n\n",
                    place.patches, place.patches, 1e3 * session.openSeconds, session.map()->width(),
                    session.map()->height());
        PrintHeader();
    }
    session.printSteps = printSteps;
    session.PanTool();
    session.SetLabels(kRows[row].labels);
    Report(kRows[row].name, (session.*kRows[row].run)());
    if (session.messages.shown > 0)
        std::printf("  %d message(s) were shown\n", session.messages.shown);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool printSteps = false, keep = false;
    int patches = 64, row = -1;
    std::string at;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--steps") {
            printSteps = true;
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--patches" && i + 1 < argc) {
            patches = std::max(4, std::atoi(argv[++i]) / 4 * 4);
        } else if (arg == "--row" && i + 2 < argc) { // one row, in an installation made before
            row = std::clamp(std::atoi(argv[++i]), 0, int(std::size(kRows)) - 1);
            at = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_map_interaction [--steps] [--patches N] [--keep]\n"
                         "  --steps      every step's figures as it is made\n"
                         "  --patches N  a landscape of N x N patches (64)\n"
                         "  --keep       keep the generated installation and say where it is\n");
            return 2;
        }
    }
    if (row >= 0)
        return RunRow(row, Place(at, patches), printSteps, argc, argv);

    Installation installation(patches);
    if (keep) {
        installation.landscape.dir.setAutoRemove(false);
        std::printf("installation kept in %s (registry stand-in under %s)\n",
                    installation.place.install.c_str(), installation.place.config.c_str());
    }
    std::fflush(stdout);
    for (std::size_t n = 0; n < std::size(kRows); ++n) {
        QStringList arguments{"--patches", QString::number(patches), "--row", QString::number(n),
                              installation.landscape.dir.path()};
        if (printSteps)
            arguments << "--steps";
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromStdString(platform::paths::executablePath()), arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "row %zu did not run\n", n);
            return 1;
        }
    }
    std::printf("goal: median within 16 ms, worst within 33 ms, at most 1 full draw per step\n");
    return 0;
}
