// One full redraw of the map of a 64 x 64-patch landscape into a 1920 x 1080 view, with every
// layer the document holds showing, at each of the twelve zoom levels and after a forest stroke,
// against drawing one full-frame image of the same size with QPainter in the same run. Each
// redraw follows a one-pixel pan, as when the map is dragged, so no frame repeats the one before.
// The processor time per redraw is printed for the 16 ms frame budget, and that of the first
// redraw at each zoom, after the opening's draw, for the 33 ms of a zoom step. Run it on one core:
// taskset -c 2 bench_map_draw

#include "GeneratedLandscape.h"
#include "RatioReporter.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kLowResTexture = 128, kFullTexture = 1024;

struct ZoomLevel {
    const char* name;
    float zoom;
    double centreX, centreY; // patch units
};

// Every zoom the view reaches from its start (1/48 to 128/3 in factors of two). At 1/48 the
// landscape's whole width is in view; the others look near the middle, off the patch corners.
constexpr ZoomLevel kZooms[] = {
    {"Redraw/zoom_1_48", 1.0f / 48, 40, 32},     {"Redraw/zoom_1_24", 1.0f / 24, 32.3, 32.6},
    {"Redraw/zoom_1_12", 1.0f / 12, 32.3, 32.6}, {"Redraw/zoom_1_6", 1.0f / 6, 32, 32},
    {"Redraw/zoom_1_3", 1.0f / 3, 32.3, 32.6},   {"Redraw/zoom_2_3", 2.0f / 3, 32.3, 32.6},
    {"Redraw/zoom_4_3", 4.0f / 3, 32.3, 32.6},   {"Redraw/zoom_8_3", 8.0f / 3, 32.3, 32.6},
    {"Redraw/zoom_16_3", 16.0f / 3, 32.3, 32.6}, {"Redraw/zoom_32_3", 32.0f / 3, 32.3, 32.6},
    {"Redraw/zoom_64_3", 64.0f / 3, 32.3, 32.6}, {"Redraw/zoom_128_3", 128.0f / 3, 32.3, 32.6},
};

platform::image::RgbaImage Texture(int size, int px, int py) {
    platform::image::RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 256 / size + px * 3);
            p[1] = std::uint8_t(y * 256 / size + py * 3);
            p[2] = std::uint8_t((x ^ y) + px * py);
            p[3] = 255;
        }
    return image;
}

// Forest in irregular blocks, black (no forest) elsewhere.
void FillForest(platform::image::Bitmap24& layer, int seed) {
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            if ((x / 37 + y / 53 + seed) % 3 == 0) {
                std::uint8_t* p = layer.pixel(x, y);
                p[0] = 20;
                p[1] = std::uint8_t(100 + seed * 40);
                p[2] = 30;
            }
}

// A flat grid of n x n squares, two triangles each, spanning size metres.
std::unique_ptr<TDX11File> GridModel(int n, float size) {
    auto model = std::make_unique<TDX11File>(true);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            TModelVertex v;
            v.x = size * (float(i) / n - 0.5f);
            v.y = size * (float(j) / n - 0.5f);
            model->Vertices.push_back(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = std::uint32_t(j * (n + 1) + i), b = a + 1,
                                c = a + std::uint32_t(n) + 1, d = c + 1;
            model->Indices.insert(model->Indices.end(), {a, b, d, a, d, c});
        }
    return model;
}

// The generated landscape opened as the window opens it, then filled with what a working
// session holds: reduced textures on every patch, low-resolution forest maps, placed objects
// with a selection, airports with models, turnpoints and calibration points.
struct MapDocument {
    TObjectCatalogue catalogue;
    TLandscapeMapRenderer renderer;
    std::unique_ptr<TLandscape> land;

    MapDocument() {
        catalogue.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
        catalogue.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
        TLandscapeSettings settings;
        settings.ViewWidth = kWidth;
        settings.ViewHeight = kHeight;
        settings.DrawTextures = true;
        settings.DrawLowResForestMap = true;
        land = std::make_unique<TLandscape>(
            bench::Landscape().base, settings,
            TLandscapeServices{nullptr, nullptr, &catalogue, nullptr, nullptr});
        TLandscape& d = *land;
        const float patch = 64 * d.Resolution;

        for (int px = 0; px < d.PatchesX; ++px)
            for (int py = 0; py < d.PatchesY; ++py) {
                TPatchTexture& t = d.PatchTextures[d.PatchIndex(px, py)];
                t.Packed =
                    platform::image::DdsPackedLevel::fromRgba(Texture(kLowResTexture, px, py));
                t.Revision = TLandscape::NewRevision();
            }
        FillForest(*d.LowResForestS, 0);
        FillForest(*d.LowResForestB, 1);
        d.LowResForestRevision = TLandscape::NewRevision();

        for (std::size_t i = 0; i < d.Objects->Count(); i += 50)
            (*d.Objects)[i].Selected = true;
        d.SelectedObject = &(*d.Objects)[1];
        d.SelectedMesh = GridModel(4, 20);
        d.SelectionCorner1[0] = 31.2 * patch;
        d.SelectionCorner1[1] = 31.5 * patch;
        d.SelectionCorner2[0] = 33.4 * patch;
        d.SelectionCorner2[1] = 32.9 * patch;

        for (std::size_t n = 0; n < d.Airports.size(); ++n) {
            TAirport& a = d.Airports[n];
            a.Position = {float(n * 23 % 64 + 0.5) * patch, float(n * 41 % 64 + 0.5) * patch, 500};
            a.Heading = float(n) * 0.3f;
            a.RunwayLength = 900;
            a.RunwayWidth = 30;
            a.NameText = "Airfield " + std::to_string(n);
        }
        d.Airports[0].Position = {32.2f * patch, 32.5f * patch, 500};
        d.Airports[0].ModelG = GridModel(20, 1000);
        d.Airports[0].ModelO = GridModel(10, 300);

        d.Turnpoints.clear();
        for (int n = 0; n < 500; ++n)
            d.Turnpoints.push_back({"TP" + std::to_string(n), float(n % 25 * 2.5 + 1.3) * patch,
                                    float(n / 25 * 3.1 + 1.6) * patch, 0});
        d.CalibrationPoints.clear();
        for (int n = 0; n < 50; ++n)
            d.CalibrationPoints.push_back(
                {float(n * 13 % 64 + 0.5) * patch, float(n * 7 % 64 + 0.5) * patch, 45.1, 7.2});

        renderer.Switches.AutoHideObjects = false;
        renderer.Switches.DrawTextures = true;
        renderer.Switches.DrawTurnPoints = true;
        renderer.Switches.DrawZoomStatus = true;
        renderer.Switches.DrawPatchGrid = true;
        renderer.Switches.DrawTileGrid = true;
        renderer.Switches.DrawLowResForestMap = true;
        // Every layer but the albedo map, which covers all the others.
        renderer.Layers = {true, true, true, true, false, true};
        renderer.AirportDisplay = {true, true, true, 0};
        d.Services.Renderer = &renderer;
        // The opening draws the map at its first zoom: what any first draw costs the process
        // (fonts, for one) is paid there, not at a zoom step.
        d.Draw();
    }

    // The view state and caches after zooming to level: full-size textures on the patches in
    // view from zoom 0.5, forest layers and height tiles of the 3 x 3 patches around the centre.
    void Show(const ZoomLevel& level) {
        TLandscape& d = *land;
        d.Zoom = level.zoom;
        d.ViewCentre[0] = level.centreX;
        d.ViewCentre[1] = level.centreY;
        for (int px = 0; px < d.PatchesX; ++px)
            for (int py = 0; py < d.PatchesY; ++py) {
                TPatchTexture& t = d.PatchTextures[d.PatchIndex(px, py)];
                const TPatchRect r = d.PatchRect(px, py);
                const bool full = d.Zoom >= 0.5f && r.Right > 0 && r.Left < kWidth &&
                                  r.Bottom > 0 && r.Top < kHeight;
                if (full != t.FullResolution) {
                    t.Packed = platform::image::DdsPackedLevel::fromRgba(
                        Texture(full ? kFullTexture : kLowResTexture, px, py));
                    t.FullResolution = full;
                    t.Revision = TLandscape::NewRevision();
                }
            }
        d.LoadPatchForest(level.centreX, level.centreY);
        for (int px = d.CentrePatchX - 1; px <= d.CentrePatchX + 1; ++px)
            for (int py = d.CentrePatchY - 1; py <= d.CentrePatchY + 1; ++py) {
                if (!d.PatchInGrid(px, py))
                    continue;
                TPatchForest& f = d.Forests[d.PatchIndex(px, py)];
                THeightTile& tile = d.Tiles[d.PatchIndex(px, py)];
                if (d.Zoom >= 1 && !f.Loaded) {
                    f.LayerS = f.LayerB = platform::image::Bitmap24(512, 512);
                    FillForest(f.LayerS, 0);
                    FillForest(f.LayerB, 1);
                    f.Loaded = true;
                    f.Revision = TLandscape::NewRevision();
                }
                if (!tile.Loaded) {
                    tile.Heights.resize(THeightTile::kSize * THeightTile::kSize);
                    for (int k = 0; k < THeightTile::kSize; ++k)
                        for (int l = 0; l < THeightTile::kSize; ++l)
                            tile.At(k, l) = std::uint16_t(400 + k * 3 + l * 5 + px + py);
                    tile.Loaded = true;
                }
            }
    }
};

MapDocument& Document() {
    static MapDocument document;
    return document;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds of the first redraw at each level, which makes what the next ones keep.
std::map<std::string, double>& FirstRedraws() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void Redraw(benchmark::State& state, const ZoomLevel& level) {
    MapDocument& document = Document();
    document.Show(level);
    TLandscape& d = *document.land;
    if (!FirstRedraws().count(level.name)) {
        const double start = ProcessSeconds();
        d.Draw();
        FirstRedraws()[level.name] = ProcessSeconds() - start;
    }
    const double pixel = 1.0 / (kHeight * double(d.Zoom)); // patch units
    int n = 0;
    for (auto _ : state) {
        // Back and forth over 64 pixels, one pixel a frame.
        const int offset = n % 128 < 64 ? n % 64 : 64 - n % 64;
        ++n;
        d.ViewCentre[0] = level.centreX + offset * pixel;
        d.ViewCentre[1] = level.centreY + offset * pixel;
        d.Draw();
        benchmark::DoNotOptimize(d.ViewBitmap.constBits());
    }
}

// A forest stroke of the default brush in the middle of the centre patch at zoom 4/3, painting
// and erasing in turn, with the redraw that the stroke makes.
void ForestEdit(benchmark::State& state) {
    MapDocument& document = Document();
    document.Show(kZooms[6]);
    TLandscape& d = *document.land;
    d.Tools.ForestLayer = TForestLayer::S;
    d.Draw();
    int n = 0;
    for (auto _ : state) {
        d.PaintForest(kHeight / 2, kHeight / 2, n++ % 2 == 1);
        benchmark::DoNotOptimize(d.ViewBitmap.constBits());
    }
}

// The reference: one image the size of the view drawn onto it.
void FullFrameImage(benchmark::State& state) {
    QImage source(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            source.setPixelColor(x, y, QColor(x % 256, y % 256, (x ^ y) % 256));
    QImage target(kWidth, kHeight, QImage::Format_RGB888);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Text needs the font database of a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt hands parts of large fills to its own threads: the processor time of the whole process
    // is the work of a redraw.
    benchmark::RegisterBenchmark("FullFrameImage", FullFrameImage)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    for (const ZoomLevel& level : kZooms)
        benchmark::RegisterBenchmark(level.name, Redraw, level)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("Redraw/forest_edit", ForestEdit)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Processor time is the work done; on a busy machine the wall clock also counts waiting.
    const std::string suffix = "/process_time";
    const double reference = reporter.CpuSecondsPerIteration("FullFrameImage" + suffix);
    std::vector<std::string> names;
    for (const ZoomLevel& level : kZooms)
        names.push_back(level.name);
    names.push_back("Redraw/forest_edit");
    for (const std::string& name : names) {
        const double redraw = reporter.CpuSecondsPerIteration(name + suffix);
        if (reference > 0 && redraw > 0)
            std::printf("%s: %.1f ms of processor time per redraw (goal: within 16 ms; wall "
                        "clock %.1f ms), %.0f x one full-frame image\n",
                        name.c_str(), 1000 * redraw,
                        1000 * reporter.SecondsPerIteration(name + suffix), redraw / reference);
    }
    // The first redraw at a zoom fills what the next ones keep; it is part of the first zoom
    // step there, which has two frames.
    for (const ZoomLevel& level : kZooms)
        if (FirstRedraws().count(level.name))
            std::printf("%s: the first redraw at this zoom took %.1f ms of processor time (goal: "
                        "within 33 ms, a zoom step's budget)\n",
                        level.name, 1000 * FirstRedraws()[level.name]);
    benchmark::Shutdown();
    return 0;
}
