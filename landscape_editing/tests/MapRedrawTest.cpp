/*
 * Checks that a renderer which keeps pictures between frames does not go on showing them after the
 * land has changed. Each case opens a small landscape, draws it with one renderer, changes it by
 * an edit or a load and draws again; a second renderer that has drawn nothing yet then draws the
 * same land, and both pictures must be equal. Another test turns a grey albedo map into colour
 * between two draws and expects the same pixels. The landscape reaches its renderer through
 * Services.Renderer and leaves the picture in ViewBitmap.
 */
#include "GuiApplication.h"
#include "ToolFixture.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// After an edit or a load, a renderer that kept pictures from earlier frames draws what a new
// one draws.
TEST(MapRedraw, WhatARendererKeepsFollowsEditsAndLoads) {
    fixture::EnsureGuiApplication();

    const struct {
        const char* what;
        float zoom;
        bool lowRes, albedo;
        std::function<void(fixture::ToolFixture&, TLandscape&)> edit;
    } cases[] = {
        {"a forest stroke", 1, false, false,
         [](fixture::ToolFixture&, TLandscape& land) {
             land.Tools.ForestLayer = TForestLayer::B;
             land.PaintForest(320, 320, false);
         }},
        {"full textures loaded from zoom 1/2", 0.25f, false, false,
         [](fixture::ToolFixture&, TLandscape& land) { land.ZoomIn(320, 320); }},
        {"textures loaded again", 0.25f, false, false,
         [](fixture::ToolFixture& f, TLandscape& land) {
             WriteFile(f.dir + "/Working/Textures/Small/t000000.dds",
                       DdsFile(128, 128, 0xFF00C0FF));
             land.LoadTextures(true);
         }},
        {"low-resolution forest maps loaded again", 0.25f, true, false,
         [](fixture::ToolFixture& f, TLandscape& land) {
             WriteFile(f.dir + "/Working/ForestMaps/Small/s001000.bmp",
                       BmpFile(64, 64, [](int x, int) { return x < 32 ? 0xFF00FFu : 0u; }));
             land.LoadForestMaps(true);
         }},
        {"an albedo map imported", 0.25f, false, true,
         [](fixture::ToolFixture& f, TLandscape& land) {
             Bytes tdm;
             Append(tdm, std::int32_t(fixture::kWidth));
             Append(tdm, std::int32_t(fixture::kHeight));
             // After the two 32-bit sizes comes one byte a point. The value wraps at 256: point 20
             // holds 260 - 256 = 4.
             for (int i = 0; i < fixture::kWidth * fixture::kHeight; ++i)
                 tdm.push_back(std::uint8_t(i * 13));
             WriteFile(f.dir + "/Land.tdm", tdm);
             land.ImportTDM();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ToolFixture f;
        f.settings.DrawLowResForestMap = c.lowRes;
        const auto land = f.Open(c.zoom, 1.5, 1.5);
        land->LoadPatchForest(1.5, 1.5);
        TLandscapeMapRenderer kept, fresh;
        for (TLandscapeMapRenderer* r : {&kept, &fresh}) {
            // Both renderers get the same switches and layers, so a difference between their
            // pictures can come only from what the first one kept.
            r->Switches.DrawLowResForestMap = c.lowRes;
            r->Layers = {true, true, true, true, c.albedo, true};
        }
        land->Services.Renderer = &kept;
        land->Draw();
        // A copy is needed because the next Draw changes ViewBitmap.
        const QImage before = land->ViewBitmap.copy();
        c.edit(f, *land);
        land->Draw();
        const QImage after = land->ViewBitmap.copy();
        // If the edit changed no pixel, the comparison with the fresh renderer would pass even
        // with stale pictures.
        EXPECT_NE(after, before) << "the edit shows";
        land->Services.Renderer = &fresh;
        land->Draw();
        EXPECT_EQ(after, land->ViewBitmap);
    }
}

// The albedo map is held grey, one byte a point, until the thermal export colours it; either
// way the map shows the same pixels.
TEST(MapRedraw, GreyAlbedoMapDrawsAsTheSameMapInColour) {
    fixture::EnsureGuiApplication();
    fixture::ToolFixture f;
    Bytes tm3;
    for (int j = 0; j < fixture::kHeight; ++j)
        for (int i = 0; i < fixture::kWidth; ++i)
            tm3.push_back(std::uint8_t(i * 5 + j * 3));
    WriteFile(f.dir + "/Land.tm3", tm3);
    for (float zoom : {0.25f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const auto land = f.Open(zoom, 1.3, 1.7);
        ASSERT_TRUE(land->AlbedoMap.IsGrey());
        TLandscapeMapRenderer renderer;
        renderer.Layers.AlbedoMap = true;
        land->Services.Renderer = &renderer;
        land->Draw();
        const QImage grey = land->ViewBitmap.copy();
        land->AlbedoMap.Colour();
        // Colour() is called on the map itself and the same renderer draws again, so the new
        // revision is set by hand to mark the map as changed.
        land->AlbedoRevision = TLandscape::NewRevision();
        ASSERT_FALSE(land->AlbedoMap.IsGrey());
        land->Draw();
        EXPECT_EQ(land->ViewBitmap, grey);
    }
}

} // namespace
