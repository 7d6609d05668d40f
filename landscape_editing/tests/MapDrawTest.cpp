#include "landscape_editing/core/MapDraw.h"
#include "GuiApplication.h"
#include "platform/image/Dds.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace platform::image;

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
        fixture::EnsureGuiApplication();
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
    void draw(TMapDrawCache& cache) {
        DrawMap(image, view, scene, switches, layers, airportDisplay, &cache);
    }
    // Textures alone: no other layer, mark or text.
    void picturesAlone() {
        switches.DrawTextures = true;
        switches.DrawTurnPoints = switches.DrawZoomStatus = false;
        layers = {};
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    int count(QRect box, QColor colour) const {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += at(x, y) == colour;
        return n;
    }
};

// A picture of width x height with a colour of its own at every pixel, transparent where
// holes(x, y) says.
RgbaImage Pattern(int width, int height, bool (*holes)(int, int) = nullptr) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 4);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t((x * 7) ^ (y * 13));
            p[3] = holes && holes(x, y) ? 0 : 255;
        }
    return image;
}

// The picture as a BC1 file stores it.
DdsPackedLevel Bc1Blocks(const RgbaImage& image) {
    const auto file = writeDds({DdsFormat::Bc1, {}, 0, false, {{image}}});
    EXPECT_TRUE(file) << file.error;
    const auto stored = file ? readDdsStored(*file.value) : decltype(readDdsStored({})){};
    EXPECT_TRUE(stored) << stored.error;
    return stored ? DdsPackedLevel{stored.value->format, stored.value->masks,
                                   stored.value->faces[0][0]}
                  : DdsPackedLevel{};
}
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
    const TViewCrop crop = ::ViewCrop(f.image, f.view, 150, 150);
    EXPECT_EQ(crop.FileName, "Output002002.bmp");
    EXPECT_EQ(crop.Image.size(), QSize(512, 512));
    EXPECT_EQ(crop.Image.pixelColor(256, 256), QColor(0, 0, 200));

    // Mirroring: the grid line on the patch's lowest-x (right) edge lands at the left.
    const TViewCrop grey = ::ViewCrop(f.image, f.view, 350, 350);
    EXPECT_EQ(grey.FileName, "Output000000.bmp");
}

// One triangle from (o, o) over (o + a, o) to (o, o + a) metres.
std::unique_ptr<TDX11File> Triangle(float a, float o) {
    auto model = std::make_unique<TDX11File>(true);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{a, 0.0f}, std::pair{0.0f, a}}) {
        TModelVertex v;
        v.x = o + x;
        v.y = o + y;
        model->Vertices.push_back(v);
    }
    model->Indices = {0, 1, 2};
    return model;
}

TEST(MapDraw, HeightLabelsEveryStepInTheColourOfTheirHeight) {
    const struct {
        const char* what;
        float zoom;
        int firstK, lastK; // samples of tile (2, 2) along l = 96 probed
        int step;          // labels drawn; 0: none
        std::function<std::uint16_t(int k)> height;
        bool loaded;
    } cases[] = {
        // trunc(12 / 4) = 3; all heights 8 (red).
        {"zoom 4 labels every third sample", 4, 62, 73, 3, [](int) { return 8; }, true},
        // Height mod 8 picks the colour; 100 + k runs through all eight.
        {"zoom 24 labels every sample", 24, 92, 99, 1, [](int k) { return 100 + k; }, true},
        {"no labels at zoom 1", 1, 62, 73, 0, [](int) { return 8; }, true},
        {"no labels on a tile not loaded", 4, 62, 73, 0, [](int) { return 8; }, false},
    };
    const QColor colours[8] = {QColor(255, 0, 0),     QColor(0, 255, 0),    QColor(255, 255, 0),
                               QColor(0, 0, 255),     QColor(255, 0, 255),  QColor(0, 255, 255),
                               QColor(255, 255, 255), QColor(192, 220, 192)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.layers = {false, true, false, false, false, false};
        f.switches.DrawTextures = f.switches.DrawPatchGrid = f.switches.DrawTileGrid = false;
        f.switches.DrawZoomStatus = false;
        f.switches.DrawTurnPoints = false;
        f.view.Zoom = c.zoom;
        f.view.ViewCentre = {2.5, 2.5};
        f.scene.CentrePatchX = f.scene.CentrePatchY = 2;
        f.scene.HeightSample = [&](int px, int py, int k, int, std::uint16_t& height) {
            height = c.height(k);
            return c.loaded && px == 2 && py == 2;
        };
        f.draw();
        for (int k = c.firstK; k <= c.lastK; ++k) {
            const TPointI s =
                f.view.WorldToScreen(float((2 * 192 + k) * 10.0), float((2 * 192 + 96) * 10.0));
            const bool labelled = c.step > 0 && k % c.step == 0;
            const QColor colour = colours[c.height(k) % 8];
            EXPECT_EQ(f.count(QRect(s.x - 3, s.y - 5, 7, 11), colour) > 0, labelled) << k;
        }
    }
}

TEST(MapDraw, AlbedoLayerShowsEachGridPointOnItsOwnSquare) {
    // At zoom 4 on a view 400 pixels high a grid point is 25 pixels square.
    Fixture f;
    f.view.Zoom = 4;
    f.view.ViewCentre = {2.03, 2.47};
    QImage albedo(257, 257, QImage::Format_BGR888);
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x)
            albedo.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, 0));
    f.scene.AlbedoMap = {&albedo, 1};
    f.layers = {false, false, false, false, true, false};
    f.switches.DrawPatchGrid = f.switches.DrawTileGrid = f.switches.DrawZoomStatus = false;
    f.switches.DrawTurnPoints = false;
    f.draw();

    // Runs of one colour along a row and a column: whole ones are 25 pixels long.
    for (bool row : {true, false}) {
        std::vector<int> runs;
        int length = 1;
        for (int i = 1; i < 400; ++i) {
            const QColor a = row ? f.at(i - 1, 200) : f.at(200, i - 1);
            const QColor b = row ? f.at(i, 200) : f.at(200, i);
            if (a == b) {
                ++length;
                continue;
            }
            runs.push_back(length);
            length = 1;
        }
        ASSERT_GT(runs.size(), 10u);
        for (std::size_t n = 1; n < runs.size(); ++n) // the first run is cut by the view's edge
            EXPECT_EQ(runs[n], 25) << (row ? "row, run " : "column, run ") << n;
    }
    // Grid point (i, j) is albedo pixel (256 - i, 256 - j), shown on the square from (i, j) to
    // (i + 1, j + 1) of the grid.
    for (auto [i, j] : {std::pair{130, 158}, std::pair{131, 160}}) {
        const TPointI s = f.view.WorldToScreen(float((i + 0.5) * 30), float((j + 0.5) * 30));
        EXPECT_EQ(f.at(s.x, s.y), QColor(albedo.pixel(256 - i, 256 - j))) << i << ", " << j;
    }
}

TEST(MapDraw, AirportModelsAsRedWireframesOfTheSelectedAirport) {
    const struct {
        const char* what;
        float zoom;
        int selected;
        bool surfaces, objects;
        bool groundShown, objectShown;
    } cases[] = {
        {"the selected airport's ground model", 0.25f, 0, true, true, true, false},
        {"objects from zoom above 1", 2, 0, true, true, true, true},
        {"no surfaces", 2, 0, false, true, false, true},
        {"another airport selected", 2, 1, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.layers = {false, false, false, false, false, true};
        f.switches.DrawTextures = f.switches.DrawPatchGrid = f.switches.DrawTileGrid = false;
        f.view.Zoom = c.zoom;
        f.view.ViewCentre = {2.5, 2.5};
        TAirport& a = f.airports[0];
        a.Position = {2.5f * kPatch, 2.5f * kPatch, 0};
        a.Heading = 0.3f;
        a.RunwayLength = a.RunwayWidth = 0;
        a.ModelG = Triangle(600, 0);
        a.ModelO = Triangle(100, 100);
        f.airportDisplay = {c.surfaces, c.objects, false, c.selected};
        f.draw();
        // The models turn by the heading plus pi about the airport's place.
        const struct {
            float size, offset;
            bool shown;
        } models[] = {{600, 0, c.groundShown}, {100, 100, c.objectShown}};
        for (const auto& m : models) {
            const float turn = a.Heading + 3.14159265f;
            // The middle of the edge from (o, o) to (o + size, o).
            const float mx = m.offset + m.size / 2, my = m.offset;
            const float x = mx * std::cos(turn) - my * std::sin(turn);
            const float y = mx * std::sin(turn) + my * std::cos(turn);
            const TPointI s = f.view.WorldToScreen(a.Position.x + x, a.Position.y + y);
            EXPECT_EQ(f.count(QRect(s.x - 1, s.y - 1, 3, 3), QColor(255, 0, 0)) > 0, m.shown)
                << m.size;
        }
    }
}

TEST(MapDraw, AirportNameHangsFromTheRunwayCorner) {
    Fixture f;
    f.layers = {false, false, false, false, false, true};
    f.switches.DrawTextures = false;
    TAirport& a = f.airports[0];
    a.Position = {2.5f * kPatch, 2.5f * kPatch, 0};
    a.RunwayLength = a.RunwayWidth = 0; // corner A is the airport's place
    a.NameText = "WWW";
    for (int selected : {-1, 0}) {
        f.airportDisplay = {false, false, true, selected};
        f.draw();
        const QColor colour = selected == 0 ? QColor(255, 0, 0) : QColor(255, 255, 0);
        const TPointI s = f.view.WorldToScreen(a.Position.x, a.Position.y);
        EXPECT_GT(f.count(QRect(s.x, s.y, 30, 14), colour), 0) << "below and right of A";
        EXPECT_EQ(f.count(QRect(s.x, s.y - 14, 30, 14), colour), 0) << "nothing above A";
    }
}

TEST(MapDraw, KeptPicturesFollowTheirRevision) {
    // A cache drawn from once draws a changed picture anew when its revision moves.
    Fixture f;
    TMapDrawCache cache;
    f.switches.DrawTextures = true;
    DrawMap(f.image, f.view, f.scene, f.switches, f.layers, f.airportDisplay, &cache);
    f.texture.fill(QColor(200, 0, 0));
    f.forest.fill(QColor(0, 0, 90));
    DrawMap(f.image, f.view, f.scene, f.switches, f.layers, f.airportDisplay, &cache);
    EXPECT_EQ(f.at(150, 150), QColor(0, 0, 200)) << "same revision: the kept picture";
    f.scene.PatchTexture = [&f](int px, int py) -> TMapPicture {
        return {px == 2 && py == 2 ? &f.texture : nullptr, 2};
    };
    f.scene.ForestLayer = [&f](int px, int py, bool big) -> TMapPicture {
        return {px == 1 && py == 1 && !big ? &f.forest : nullptr, 2};
    };
    DrawMap(f.image, f.view, f.scene, f.switches, f.layers, f.airportDisplay, &cache);
    const QImage kept = f.image.copy();
    EXPECT_EQ(f.at(150, 150), QColor(200, 0, 0));
    EXPECT_EQ(f.at(250, 250), QColor(0, 0, 90));
    f.draw(); // without a cache
    EXPECT_EQ(kept, f.image);
}

TEST(MapDraw, PackedTexturesDrawAsTheirDecodedPictures) {
    // A texture kept as its file's blocks shows the pixels its decoded picture shows, whether
    // drawn from a kept copy or straight into the view (beyond its left edge, or larger than a
    // copy is kept); where some pixels are transparent, what lies below shows through them as
    // the painter shows it.
    RgbaImage opaque(24, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = opaque.pixel(x, y);
            p[0] = std::uint8_t(x * 10);
            p[1] = std::uint8_t(y * 12);
            p[2] = std::uint8_t((x * 7) ^ (y * 5));
            p[3] = 255;
        }
    // Transparent pixels all over: BC1 keeps them as transparent black.
    RgbaImage holed = opaque;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x * 3 + y * 5) % 11 == 0)
                holed.pixel(x, y)[3] = 0;
    // Drawn smaller than it is (100 pixels at zoom 1/4).
    const RgbaImage large =
        Pattern(240, 200, [](int x, int y) { return (x * 3 + y * 5) % 13 == 0; });
    const struct {
        const char* what;
        float zoom;
        double centreX, centreY;
        const RgbaImage* texture;
    } cases[] = {
        {"kept copy", 0.25f, 2, 2.5, &opaque},
        {"beyond the left edge", 0.25f, 0.8, 2.5, &opaque},
        {"larger than a kept copy", 3, 2.5, 2.5, &opaque},
        {"not opaque", 0.25f, 2, 2.5, &holed},
        {"not opaque, beyond the left edge", 0.25f, 0.8, 2.5, &holed},
        {"not opaque, larger than a kept copy", 3, 2.5, 2.5, &holed},
        {"smaller", 0.25f, 2, 2.5, &large},
        {"smaller, beyond the top edge", 0.25f, 2, 0.8, &large},
        {"smaller, beyond the left edge", 0.25f, 0.8, 2.5, &large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DdsPackedLevel packed = Bc1Blocks(*c.texture);
        const RgbaImage decoded = packed.decode();
        const QImage picture(decoded.rgba.data(), decoded.width, decoded.height, decoded.width * 4,
                             QImage::Format_RGBA8888);
        QImage drawn[2][2]; // [packed][with a cache]
        for (bool isPacked : {false, true})
            for (bool cached : {false, true}) {
                Fixture f;
                f.picturesAlone();
                f.view.Zoom = c.zoom;
                f.view.ViewCentre = {c.centreX, c.centreY};
                f.scene.PatchTexture = [&](int px, int py) -> TMapPicture {
                    if (px != 2 || py != 2)
                        return {};
                    return isPacked ? TMapPicture{nullptr, 1, &packed} : TMapPicture{&picture, 1};
                };
                TMapDrawCache cache;
                for (int frame = 0; frame < 2; ++frame) // the second from what the first kept
                    DrawMap(f.image, f.view, f.scene, f.switches, f.layers, f.airportDisplay,
                            cached ? &cache : nullptr);
                drawn[isPacked][cached] = f.image;
            }
        EXPECT_EQ(drawn[1][0], drawn[0][0]);
        EXPECT_EQ(drawn[1][1], drawn[0][1]);
        EXPECT_EQ(drawn[1][1], drawn[0][0]);
    }
}

TEST(MapDraw, TexturesPartlyInViewShowWhatComesIntoView) {
    // A kept copy of a texture cut by the view's edge holds what showed; as the view moves over
    // the patch (400 pixels square at zoom 1), what comes into view is drawn as a fresh draw
    // draws it, from above, below, beside and all round what was kept.
    const RgbaImage pixels = Pattern(64, 48);
    const DdsPackedLevel packed = Bc1Blocks(pixels);
    const QImage picture = QImage(pixels.rgba.data(), 64, 48, 64 * 4, QImage::Format_RGBA8888)
                               .convertToFormat(QImage::Format_RGB888);
    // Centres the view moves through, each run with a cache of its own.
    const std::vector<std::vector<std::pair<double, double>>> runs = {
        {{2.9, 2.2},   // the left columns of the bottom rows
         {2.9, 2.8},   // the top rows too
         {2.55, 2.5}}, // all of it
        {{2.5, 2.8},   // the top rows, all columns
         {2.5, 2.2},   // the bottom rows: those between as well
         {2.7, 2.6}},
    };
    for (const auto& centres : runs)
        for (const bool isPacked : {true, false}) {
            SCOPED_TRACE(isPacked ? "packed" : "picture");
            Fixture kept, fresh;
            TMapDrawCache cache;
            for (Fixture* f : {&kept, &fresh}) {
                f->picturesAlone();
                f->view.Zoom = 1;
                f->scene.PatchTexture = [&](int px, int py) -> TMapPicture {
                    if (px != 2 || py != 2)
                        return {};
                    return isPacked ? TMapPicture{nullptr, 1, &packed} : TMapPicture{&picture, 1};
                };
            }
            for (const auto& [x, y] : centres) {
                kept.view.ViewCentre = fresh.view.ViewCentre = {x, y};
                kept.draw(cache);
                fresh.draw();
                EXPECT_EQ(kept.image, fresh.image) << x << ", " << y;
            }
        }
}

TEST(MapDraw, ManyNewTexturesAtOnceDrawAsAFreshDrawWhileTheirPicturesAreMade) {
    // A first view of many patches takes most of them straight from their blocks and keeps
    // pictures of some a frame; every frame shows what a drawing that keeps nothing shows.
    const DdsPackedLevel packed =
        Bc1Blocks(Pattern(64, 48, [](int x, int y) { return (x + 2 * y) % 9 == 0; }));
    Fixture kept, fresh;
    TMapDrawCache cache;
    for (Fixture* f : {&kept, &fresh}) {
        f->picturesAlone();
        f->scene.PatchesX = f->scene.PatchesY = 16;
        f->view.Zoom = 1.0f / 8; // 50 pixels a patch, drawn smaller than the texture
        f->view.ViewCentre = {8, 8};
        f->scene.PatchTexture = [&](int, int) -> TMapPicture { return {nullptr, 1, &packed}; };
    }
    std::vector<std::size_t> bytes;
    for (int frame = 0; frame < 10; ++frame) {
        kept.view.ViewCentre = fresh.view.ViewCentre = {8 + frame * 0.01, 8 - frame * 0.013};
        kept.draw(cache);
        fresh.draw();
        EXPECT_EQ(kept.image, fresh.image) << "frame " << frame;
        bytes.push_back(cache.Bytes());
    }
    EXPECT_LT(bytes[0], bytes[1]) << "pictures are made over more than one frame";
    EXPECT_EQ(bytes[8], bytes[9]) << "until every patch in view has one";
}

// The font library keeps its configuration cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig";
}
