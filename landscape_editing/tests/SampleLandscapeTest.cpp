#include "engine/KxProjections.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ObjectTypes.h"
#include "platform/RecordingMessages.h"
#include "tools/make-sample-install/SampleParts.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The demo install's landscape opens with every layer and no warning.
TEST(SampleLandscape, OpensWithEveryLayer) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    sample::writeBaseInstall(install);
    sample::writeSampleLandscape(install);
    sample::writePelloraFiles(install);

    const platform::TIniFile settings(install + "Settings.ini");
    std::vector<std::string> unreadable;
    const TObjectCatalogue catalogue = LoadObjectTypes(install, "Sample", settings, &unreadable);
    EXPECT_TRUE(unreadable.empty());
    ASSERT_EQ(catalogue.Entries().size(), 3u);

    platform::RecordingMessages messages;
    TLandscapeSettings options;
    options.InstallFolder = install;
    options.DrawLowResForestMap = true;
    options.ViewWidth = 400;
    options.ViewHeight = 300;
    TLandscape land(install + "Landscapes/Sample/Sample", options,
                    {&messages, nullptr, &catalogue, nullptr, nullptr});
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    EXPECT_EQ(land.PatchesX, 4);
    EXPECT_EQ(land.PatchesY, 4);
    EXPECT_GT(land.MaxHeight, 400);
    EXPECT_EQ(land.Objects->Count(), 30u);
    for (std::size_t n = 0; n < land.Objects->Count(); ++n)
        EXPECT_GT((*land.Objects)[n].Radius, 0) << (*land.Objects)[n].Name;
    ASSERT_EQ(land.Airports.size(), 2u);
    for (const TAirport& a : land.Airports) {
        ASSERT_TRUE(a.ModelG && a.ModelO);
        EXPECT_FALSE(a.ModelG->Vertices.empty()) << a.NameText;
    }
    EXPECT_NEAR(land.Airports[0].Position.x, 3000, 1);
    EXPECT_NEAR(land.Airports[0].Position.y, 4200, 1);
    ASSERT_EQ(land.Turnpoints.size(), 4u);
    EXPECT_NEAR(land.Turnpoints[0].X, 3000, 5);
    EXPECT_NEAR(land.Turnpoints[0].Y, 4200, 5);
    ASSERT_EQ(land.CalibrationPoints.size(), 3u);
    EXPECT_EQ(land.CalibrationPoints[1].X, 7680);
    EXPECT_EQ(land.AlbedoMap.width, land.GridWidth());
    for (const TPatchTexture& t : land.PatchTextures)
        EXPECT_EQ(t.Width(), 128);
    ASSERT_TRUE(land.LowResForestS);
    land.Zoom = 1;
    land.ViewCentre[0] = land.ViewCentre[1] = 1.5;
    land.LoadVisibleHeightTiles();
    for (int px = 0; px < 3; ++px)
        for (int py = 0; py < 3; ++py)
            EXPECT_TRUE(land.Tiles[land.PatchIndex(px, py)].Loaded) << px << " " << py;
    // Neighbouring tiles share their edge samples, and the samples follow the grid.
    EXPECT_EQ(land.TileHeightAt(192, 100), land.Tiles[land.PatchIndex(0, 0)].At(192, 100));
    EXPECT_NEAR(land.TileHeightAt(3 * 70, 3 * 90), land.GridHeightAt(70, 90), 1);

    // The map draws landscape x growing to the left and y upwards: on the sample, as on a real
    // landscape, that is east to the right and north up, over the same square of UTM zone 32.
    const auto latLon = [&](int sx, int sy) {
        const TPointD p = land.ScreenToWorld(sx, sy);
        return LocalToLatLon(TVector3{float(p.x), float(p.y), 0}, land.Header);
    };
    const TVector3 left = latLon(100, 150), right = latLon(200, 150);
    EXPECT_GT(right.x, left.x); // longitude grows to the right
    EXPECT_NEAR(right.y, left.y, 1e-3);
    const TVector3 top = latLon(150, 100), bottom = latLon(150, 200);
    EXPECT_GT(top.y, bottom.y); // latitude grows upwards
    EXPECT_NEAR(top.x, bottom.x, 1e-3);

    // Landscape x = 0 is the east edge.
    for (auto [x, expected] : {std::pair{0.0f, 387680.0}, {7680.0f, 380000.0}}) {
        const TVector3 ll = LocalToLatLon(TVector3{x, 0, 0}, land.Header);
        const TUTMPoint utm = LatLonToUTM(32, ll.x, ll.y);
        EXPECT_NEAR(utm.Easting, expected, 0.5) << x;
        EXPECT_NEAR(utm.Northing, 5140000, 0.5) << x;
    }
}

} // namespace

namespace {

// The window's renderer draws the open sample into the document's view bitmap and hands it on.
TEST(SampleLandscape, RendererDrawsTheMapAndShowsIt) {
    // Text drawing needs the font database of a GUI application.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app =
        QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    sample::writeBaseInstall(install);
    sample::writeSampleLandscape(install);
    const platform::TIniFile settings(install + "Settings.ini");
    const TObjectCatalogue catalogue = LoadObjectTypes(install, "Sample", settings, nullptr);

    TLandscapeMapRenderer renderer;
    int shown = 0;
    QImage last;
    renderer.Show = [&](const QImage& image) {
        ++shown;
        last = image;
    };
    platform::RecordingMessages messages;
    TLandscapeSettings options;
    options.InstallFolder = install;
    options.ViewWidth = 400;
    options.ViewHeight = 300;
    TLandscape land(install + "Landscapes/Sample/Sample", options,
                    {&messages, nullptr, &catalogue, nullptr, &renderer});
    EXPECT_GE(shown, 1); // opening draws the first view
    const int afterOpen = shown;
    land.Draw();
    ASSERT_EQ(shown, afterOpen + 1);
    ASSERT_EQ(last.size(), QSize(400, 300));
    // A drawn map is more than one flat colour.
    const QRgb first = last.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < last.height() && !varied; y += 7)
        for (int x = 0; x < last.width() && !varied; x += 7)
            varied = last.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}

} // namespace
