/*
 * Runs the forest brush and the terrain flattening at view pixel (320, 320) and checks the pixels
 * and heights they leave in memory. Open puts a chosen patch point under that pixel, the settings
 * go into the landscape's Tools, and one call of PaintForest or FlattenTerrain then edits what
 * lies under the brush. What was edited is marked Changed, and the tile border test follows it
 * through Save and a second Open. Height samples are indexed with k growing with x, while the
 * columns of a forest layer run the other way.
 */
#include "ToolFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using fixture::TileSample;
using platform::image::Bitmap24;

// The colour of a layer pixel as red, green, blue.
std::uint32_t Rgb(const Bitmap24& layer, int x, int y) {
    // The bytes of a pixel lie blue, green, red, so p[2] goes to the top: bytes 33, 22, 11 hex
    // give 0x112233.
    const std::uint8_t* p = layer.pixel(x, y);
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The bounding box of the pixels of colour rgb, and how many there are.
struct Painted {
    // The start values lie outside a layer of 512 pixels, so the first match replaces all four;
    // with no match right stays below left and count is 0.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
Painted Find(const Bitmap24& layer, std::uint32_t rgb) {
    Painted p;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            if (Rgb(layer, x, y) == rgb) {
                p.left = std::min(p.left, x);
                p.right = std::max(p.right, x);
                p.top = std::min(p.top, y);
                p.bottom = std::max(p.bottom, y);
                ++p.count;
            }
    return p;
}

struct ForestAndFlatten : fixture::ToolFixture, ::testing::Test {};

constexpr std::uint32_t kGreen = 0x008000, kLime = 0x00FF00, kFuchsia = 0xFF00FF, kBlack = 0;

// The middle of a patch falls on column 256 of 512, and a brush setting of 50 covers 50 pixels,
// from 256 - 25 = 231 to 256 + 24 = 280. At x = 1.01 the centre is 512 - 0.01 * 512, about column
// 507, so the disc starts at 482 and is cut at 511; at x = 0.99 it is column 5, which leaves 0 to
// 29.
TEST_F(ForestAndFlatten, ForestBrushPaintsADiscOnTheLayerWhoseButtonIsDown) {
    const struct {
        const char* what;
        float zoom;
        double cx, cy; // the patch point at view pixel (320, 320)
        TForestLayer layer;
        bool erase;
        int px, py;                       // the patch painted, -1: none
        int left, top, right, bottom;     // the disc's extent in the layer
        std::uint32_t colour, background; // the layer before: black, or the file's green
    } cases[] = {
        {"layer s in the middle of a patch", 1, 1.5, 1.5, TForestLayer::S, false, 1, 1, 231, 231,
         280, 280, kGreen, kBlack},
        {"layer b in lime", 1, 1.5, 1.5, TForestLayer::B, false, 1, 1, 231, 231, 280, 280, kLime,
         kBlack},
        {"the right button erases", 4, 1.5, 0.5, TForestLayer::S, true, 1, 0, 231, 231, 280, 280,
         kBlack, kLime},
        // Pixel column 0 is the patch's highest x: a point just above x = 1 lies at column 507.
        {"at a patch's lowest-x edge the disc stops at the layer's edge", 1, 1.01, 1.5,
         TForestLayer::S, false, 1, 1, 482, 231, 511, 280, kGreen, kBlack},
        {"at its highest-x edge likewise", 1, 0.99, 1.5, TForestLayer::B, false, 0, 1, 0, 231, 29,
         280, kLime, kBlack},
        {"at its highest-y edge, erasing", 2, 1.5, 0.995, TForestLayer::S, true, 1, 0, 231, 0, 280,
         27, kBlack, kLime},
        {"erasing layer b at a patch's lowest-x edge", 1, 2.01, 1.5, TForestLayer::B, true, 2, 1,
         482, 231, 511, 280, kBlack, kFuchsia},
        {"no button down paints nothing", 1, 1.5, 1.5, TForestLayer::None, false, -1, -1, 0, 0, 0,
         0, 0, 0},
        {"below zoom 1 nothing is loaded or painted", 0.5f, 1.5, 1.5, TForestLayer::S, false, -1,
         -1, 0, 0, 0, 0, 0, 0},
    };
    // Layer b of patch (2, 1) is forest all over.
    WriteFile(dir + "/Working/ForestMaps/b002001.bmp",
              BmpFile(512, 512, [](int, int) { return kFuchsia; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto land = Open(c.zoom, c.cx, c.cy);
        land->Tools.ForestLayer = c.layer;
        land->Tools.ForestBrushRadius = 50;
        land->PaintForest(320, 320, c.erase);
        EXPECT_EQ(renderer.draws, c.px >= 0 ? 1 : 0);
        for (int px = 0; px < land->PatchesX; ++px)
            for (int py = 0; py < land->PatchesY; ++py) {
                const TPatchForest& f = land->Forests[land->PatchIndex(px, py)];
                const bool painted = px == c.px && py == c.py;
                EXPECT_EQ(f.Changed, painted) << px << ", " << py;
                if (!painted)
                    continue;
                const Bitmap24& layer = c.layer == TForestLayer::B ? f.LayerB : f.LayerS;
                const Bitmap24& other = c.layer == TForestLayer::B ? f.LayerS : f.LayerB;
                const Painted p = Find(layer, c.colour);
                EXPECT_EQ(p.left, c.left);
                EXPECT_EQ(p.top, c.top);
                EXPECT_EQ(p.right, c.right);
                EXPECT_EQ(p.bottom, c.bottom);
                // A disc, not its box: the corners of a whole disc's box keep the layer's colour.
                if (c.right - c.left == 49 && c.bottom - c.top == 49) {
                    EXPECT_EQ(Rgb(layer, c.left, c.top), c.background);
                    EXPECT_EQ(Rgb(layer, c.right, c.bottom), c.background);
                }
                // Disc and background together fill the layer's 262144 pixels, so no pixel has a
                // third colour.
                EXPECT_EQ(Find(layer, c.background).count + p.count, 512 * 512);
                EXPECT_EQ(Find(other, kBlack).count, 512 * 512) << "the other layer";
            }
        if (c.zoom < 1) {
            EXPECT_FALSE(land->Forests[land->PatchIndex(1, 1)].Loaded);
        }
    }
}

// A brush setting of 10 gives a disc 10 pixels across at both zooms, so it acts as a width in
// layer pixels.
TEST_F(ForestAndFlatten, BrushSizeIsInLayerPixelsWhateverTheZoom) {
    for (float zoom : {1.0f, 8.0f}) {
        SCOPED_TRACE(zoom);
        const auto land = Open(zoom, 1.5, 1.5);
        land->Tools.ForestLayer = TForestLayer::S;
        land->Tools.ForestBrushRadius = 10;
        land->PaintForest(320, 320, false);
        const Painted p = Find(land->Forests[land->PatchIndex(1, 1)].LayerS, kGreen);
        EXPECT_EQ(p.right - p.left + 1, 10);
        EXPECT_EQ(p.bottom - p.top + 1, 10);
    }
}

// The flatten view: zoom 2 around patch point (1.5, 1.5), where view pixel (320, 320) is sample
// (96, 96) of tile (1, 1) and the brush radius is FlattenRadius / 10 samples.
struct Flatten : ForestAndFlatten {
    std::unique_ptr<TLandscape> land = Open(2, 1.5, 1.5);

    Flatten() { land->LoadVisibleHeightTiles(); }
    // The result refers into land->Tiles, so writes through it go straight into the landscape's
    // own heights.
    THeightTile& Tile(int px, int py) { return land->Tiles[land->PatchIndex(px, py)]; }
    void Fill(std::uint16_t h) {
        std::fill(Tile(1, 1).Heights.begin(), Tile(1, 1).Heights.end(), h);
    }
};

// A radius of 50 is 5 samples: (99, 100) lies at sqrt(9 + 16) = 5 and is flattened, (100, 100) at
// sqrt(32) = 5.7 is not. With radius 100 and slope 2 the ring ends at 10 + 2 * 10 = 30 samples,
// and its limit runs in a line from A at 10 to the terrain at 30. With A = 1000 and terrain at
// 1100, distance 15 is a quarter of the way, giving 1025, and distance 20 is half, giving 1050.
TEST_F(Flatten, DiscAndSlopedEdge) {
    const struct {
        const char* what;
        int radius, slope, altitude;
        std::function<void(Flatten&)> prepare;
        // Samples (k, l) of tile (1, 1) and their heights afterwards.
        std::vector<std::tuple<int, int, int>> expected;
    } cases[] = {
        {"without a slope only the disc changes",
         50,
         0,
         1234,
         [](Flatten&) {},
         {{96, 96, 1234},
          {101, 96, 1234},
          {102, 96, TileSample(1, 1, 102, 96)},
          {99, 100, 1234},
          {100, 100, TileSample(1, 1, 100, 100)}}},
        // r = 10 samples, slope 2: the ring reaches 30. A sample at 20 whose outer point lies
        // 100 m above A comes down to A + 50 at most; one already lower stays.
        {"the ring lowers towards higher terrain",
         100,
         2,
         1000,
         [](Flatten& f) {
             f.Fill(1100);
             f.Tile(1, 1).At(116, 96) = 1200;
             f.Tile(1, 1).At(76, 96) = 1030;
         },
         {{96, 96, 1000},
          {116, 96, 1050},
          {76, 96, 1030},
          {96, 111, 1025},
          {127, 96, 1100},
          {96, 126, 1100}}},
        {"and raises towards lower terrain",
         100,
         2,
         1000,
         [](Flatten& f) {
             // The mirrored case: from 1000 down to 0 the line stands at 750 at distance 15 and at
             // 500 at distance 20, so 100 is raised to 500 while 800, already higher, stays.
             f.Fill(0);
             f.Tile(1, 1).At(116, 96) = 100;
             f.Tile(1, 1).At(76, 96) = 800;
         },
         {{116, 96, 500}, {76, 96, 800}, {96, 81, 750}, {96, 127, 0}}},
        {"an altitude above the 16-bit range is the highest height",
         50,
         0,
         70000,
         [](Flatten&) {},
         {{96, 96, 65535}}},
        {"a negative altitude is 0", 50, 0, -5, [](Flatten&) {}, {{96, 96, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one landscape, so its tiles are emptied and read again to undo the
        // heights and Changed flags of the case before.
        land->Tiles.assign(land->Tiles.size(), {});
        land->LoadVisibleHeightTiles();
        // The tile has to be loaded by now: one that is not is read from its file when it is
        // edited, which would replace the heights set here.
        c.prepare(*this);
        land->Tools.FlattenRadius = c.radius;
        land->Tools.EdgeSlope = c.slope;
        land->Tools.FlattenAltitude = c.altitude;
        renderer.draws = 0;
        land->FlattenTerrain(320, 320);
        for (const auto& [k, l, height] : c.expected)
            EXPECT_EQ(Tile(1, 1).At(k, l), height) << k << ", " << l;
        EXPECT_TRUE(Tile(1, 1).Changed);
        EXPECT_FALSE(Tile(0, 1).Loaded) << "tiles the brush does not reach are not touched";
        EXPECT_EQ(renderer.draws, 1);
    }
}

// Zoom 1 itself is excluded, while the forest brush already paints there. The fixture loaded the
// tiles at zoom 2, so it is the zoom alone that stops the edit.
TEST_F(Flatten, DoesNothingUnlessZoomedInBeyondOne) {
    land->Tools.FlattenAltitude = 1234;
    for (float zoom : {1.0f, 0.5f, 1.0f / 6}) {
        land->Zoom = zoom;
        land->FlattenTerrain(320, 320);
        for (const THeightTile& tile : land->Tiles)
            EXPECT_FALSE(tile.Changed) << zoom;
        EXPECT_EQ(Tile(1, 1).At(96, 96), TileSample(1, 1, 96, 96)) << zoom;
    }
}

TEST_F(Flatten, AcrossATileBorderBothTilesAgreeAndAMissingTileIsMadeAndSaved) {
    // View pixel (320, 320) is now the border x = 1920 between tiles (0, 1) and (1, 1); tile
    // (0, 1) has no file.
    land->ViewCentre[0] = 1.0;
    land->Tools.FlattenRadius = 50;
    land->Tools.FlattenAltitude = 777;
    land->FlattenTerrain(320, 320);
    THeightTile &left = Tile(1, 1), &right = Tile(0, 1);
    ASSERT_TRUE(right.Loaded);
    // Samples k = 0 of tile (1, 1) and k = 192 of tile (0, 1) are the same ground points stored
    // twice, so an edit has to write both or the terrain would split at the border.
    for (int l : {91, 96, 101}) {
        EXPECT_EQ(left.At(0, l), 777) << l;
        EXPECT_EQ(right.At(192, l), 777) << l;
    }
    // The radius is 5 samples, so the disc ends at k = 5 in one tile and at 192 - 5 = 187 in the
    // other.
    EXPECT_EQ(left.At(5, 96), 777);
    EXPECT_EQ(right.At(187, 96), 777);
    EXPECT_EQ(left.At(6, 96), TileSample(1, 1, 6, 96));
    EXPECT_EQ(right.At(186, 96), 0) << "the new tile starts at 0";
    EXPECT_TRUE(left.Changed);
    EXPECT_TRUE(right.Changed);

    land->Save(false);
    const Bytes saved = ReadFile(dir + "/HeightMaps/h000001.tr3");
    ASSERT_EQ(saved.size(), THeightTile::kBytes);
    const auto again = Open(2, 1.0, 1.5);
    for (auto [px, py] : {std::pair{0, 1}, std::pair{1, 1}})
        EXPECT_EQ(again->EditableTile(px, py).Heights, Tile(px, py).Heights) << px;
}

TEST_F(Flatten, ATileIsReadFromItsFileBeforeItIsEdited) {
    // A document whose view was set without its loaders: nothing is loaded yet.
    const auto fresh = Open(2, 1.5, 1.5);
    // The centre patch is set by hand to the one holding (1.5, 1.5), since no loader has done so.
    fresh->CentrePatchX = fresh->CentrePatchY = 1;
    ASSERT_FALSE(fresh->Tiles[fresh->PatchIndex(1, 1)].Loaded);
    fresh->Tools.FlattenRadius = 50;
    fresh->Tools.FlattenAltitude = 5;
    fresh->FlattenTerrain(320, 320);
    const THeightTile& tile = fresh->Tiles[fresh->PatchIndex(1, 1)];
    EXPECT_EQ(tile.At(96, 96), 5);
    // These corners lie far outside the disc, so they hold the file's heights only if the file was
    // read before the edit.
    EXPECT_EQ(tile.At(0, 0), TileSample(1, 1, 0, 0));
    EXPECT_EQ(tile.At(192, 192), TileSample(1, 1, 192, 192));
}

} // namespace
