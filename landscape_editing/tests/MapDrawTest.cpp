#include "landscape_editing/core/MapDraw.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {
// A 4 x 4-patch landscape, 30 m apart, seen at zoom 1/4 on a 500 x 400 view: each patch is
// 100 pixels square and patch (px, py) spans x 300 - 100 px .. 400 - 100 px (x grows left).
constexpr float kPatch = 64 * 30;

struct Fixture {
    TMapView view;
    TMapScene scene;
    TViewSwitches switches;
    TMapLayers layers;
    TAirportDisplay airportDisplay;
    QImage texture{8, 8, QImage::Format_RGB32};
    QImage forest{8, 8, QImage::Format_RGB32};
    TPlacedObject object;
    std::vector<TAirport> airports;
    QImage image{500, 400, QImage::Format_RGB888};

    Fixture() {
        // Text drawing needs the font database of a GUI application.
        static int argc = 1;
        static char name[] = "map_draw_test";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app =
            QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
        (void)app;
        view.Width = 500;
        view.Height = 400;
        view.Zoom = 0.25;
        view.ViewCentre = {2, 2};
        view.Resolution = 30;
        scene.PatchesX = scene.PatchesY = 4;
        scene.GridColumns = scene.GridRows = 257;
        texture.fill(QColor(0, 0, 200));
        forest.fill(Qt::black);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                forest.setPixelColor(x, y, QColor(0, 120, 0));
        scene.PatchTexture = [this](int px, int py) -> TMapPicture {
            return {px == 2 && py == 2 ? &texture : nullptr, 1};
        };
        scene.ForestLayer = [this](int px, int py, bool big) -> TMapPicture {
            return {px == 1 && py == 1 && !big ? &forest : nullptr, 1};
        };
        object.Position = {1.5f * kPatch, 3.5f * kPatch, 0};
        object.BoundsMin = {-300, -300, 0};
        object.BoundsMax = {300, 300, 10};
        object.Selected = true;
        object.Color = 0x00ff00;
        object.Name = "hangar";
        scene.Objects = {&object};
        TAirport airport;
        airport.Position = {3.5f * kPatch, 3.5f * kPatch, 0};
        airport.RunwayLength = 1000;
        airport.RunwayWidth = 200;
        airports.push_back(std::move(airport));
        scene.Airports = &airports;
        scene.Turnpoints = {{"TP", 3.5f * kPatch, 1.5f * kPatch}};
        scene.CalibrationPoints = {{2.5 * kPatch, 0.5 * kPatch}};
        switches.DrawTurnPoints = true;
        layers = {true, false, true, true, false, true};
    }

    void draw() { DrawMap(image, view, scene, switches, layers, airportDisplay); }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    int count(QRect box, QColor colour) const {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += at(x, y) == colour;
        return n;
    }
};
} // namespace

TEST(MapDraw, LayersLandWhereTheViewPutsThem) {
    Fixture f;
    f.draw();
    struct Probe {
        const char* what;
        int x, y;
        QColor colour;
    } probes[] = {
        {"frame beyond the landscape", 499, 200, Qt::black},
        {"white background beyond the landscape", 450, 200, Qt::white},
        {"grey untextured patch (0, 0)", 350, 350, QColor(160, 160, 160)},
        {"textured patch (2, 2)", 150, 150, QColor(0, 0, 200)},
        {"forest of patch (1, 1), its green half", 210, 250, QColor(0, 120, 0)},
        {"forest black is transparent", 290, 250, QColor(160, 160, 160)},
        {"selected object filled red", 250, 50, QColor(255, 0, 0)},
        {"turnpoint centre", 50, 250, QColor(255, 255, 0)},
        {"calibration cross arm", 155, 355, QColor(255, 255, 0)},
        {"tile grid on the landscape's lowest-x edge", 400, 250, QColor(255, 255, 0)},
    };
    for (const auto& p : probes)
        EXPECT_EQ(f.at(p.x, p.y), p.colour) << p.what;

    EXPECT_GT(f.count(QRect(20, 20, 60, 60), QColor(0, 0, 255)), 20) << "runway outline";
    EXPECT_GT(f.count(QRect(300, 101, 1, 98), Qt::black), 10) << "dotted patch grid";
    EXPECT_GT(f.count(QRect(5, 45, 150, 20), QColor(0, 255, 0)), 5) << "zoom status line";
}

TEST(MapDraw, SwitchesAndFiltersHideTheirLayers) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        int x, y;
        QColor colour;
    } cases[] = {
        {"textures off", [](Fixture& f) { f.switches.DrawTextures = false; }, 150, 150,
         QColor(160, 160, 160)},
        {"objects hidden at zoom below 0.2",
         [](Fixture& f) {
             f.switches.AutoHideObjects = true;
             f.view.Zoom = 1.0 / 6;
         },
         225, 100, QColor(160, 160, 160)},
        {"name filter of another type", [](Fixture& f) { f.scene.NameFilter = "MAST"; }, 250, 50,
         QColor(160, 160, 160)},
        {"name filter in capitals keeps lower-case objects",
         [](Fixture& f) { f.scene.NameFilter = "HANGAR"; }, 250, 50, QColor(255, 0, 0)},
        {"turnpoints off", [](Fixture& f) { f.switches.DrawTurnPoints = false; }, 50, 250,
         QColor(160, 160, 160)},
        {"tile grid off",
         [](Fixture& f) {
             f.switches.DrawTileGrid = false;
             f.switches.DrawPatchGrid = false;
         },
         400, 250, QColor(160, 160, 160)},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.change(f);
        f.draw();
        EXPECT_EQ(f.at(c.x, c.y), c.colour) << c.what;
    }
}

TEST(MapDraw, NoTileGridBelowFourPatches) {
    Fixture f;
    f.scene.PatchesX = f.scene.PatchesY = 3;
    f.switches.DrawPatchGrid = false;
    f.draw();
    EXPECT_EQ(f.count(QRect(0, 0, 500, 400), QColor(255, 255, 0)),
              f.count(QRect(0, 200, 200, 200), QColor(255, 255, 0)))
        << "only turnpoint and cross remain yellow";
}

TEST(MapDraw, ViewCropIsThePatchMirroredAt512) {
    Fixture f;
    f.draw();
    // Patch (2, 2) textured blue; the click lands inside it.
    const TViewCrop crop = ViewCrop(f.image, f.view, 150, 150);
    EXPECT_EQ(crop.FileName, "Output002002.bmp");
    EXPECT_EQ(crop.Image.size(), QSize(512, 512));
    EXPECT_EQ(crop.Image.pixelColor(256, 256), QColor(0, 0, 200));

    // Mirroring: the grid line on the patch's lowest-x (right) edge lands at the left.
    const TViewCrop grey = ViewCrop(f.image, f.view, 350, 350);
    EXPECT_EQ(grey.FileName, "Output000000.bmp");
}

// The font library keeps its configuration cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig";
}
