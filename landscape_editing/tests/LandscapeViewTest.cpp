/*
 * Zooming, panning and cropping a landscape view are tested here against hand-worked positions,
 * load states and pixels. A test opens a landscape at a zoom and a centre given in patches, acts
 * on it, then reads its public state or the file it wrote. The view is 640 pixels square and a
 * patch spans 640 times the zoom in pixels, with landscape x growing to the left and y upwards.
 * Two tests run tables of steps on one landscape, so each row starts from what the row before
 * left, and rows cannot be reordered or removed alone.
 */
#include "ToolFixture.h"
#include "platform/image/Bmp.h"

#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

using Patch = std::pair<int, int>;

struct LandscapeView : fixture::ToolFixture, ::testing::Test {
    // The fixture's texture files: (0, 0) and (1, 2) 256 pixels wide, (2, 0) 128.
    const std::set<Patch> textured{{0, 0}, {1, 2}, {2, 0}};

    std::set<Patch> FullTextures(const TLandscape& land) const {
        std::set<Patch> full;
        for (int px = 0; px < land.PatchesX; ++px)
            for (int py = 0; py < land.PatchesY; ++py)
                if (land.PatchTextures[land.PatchIndex(px, py)].FullResolution)
                    full.insert({px, py});
        return full;
    }
    // Forests and Tiles have different element types, but both are indexed by PatchIndex and have
    // a Loaded member, which is all this template needs.
    template <typename Flag>
    std::set<Patch> Loaded(const std::vector<Flag>& cache, const TLandscape& land) const {
        std::set<Patch> loaded;
        for (int px = 0; px < land.PatchesX; ++px)
            for (int py = 0; py < land.PatchesY; ++py)
                if (cache[land.PatchIndex(px, py)].Loaded)
                    loaded.insert({px, py});
        return loaded;
    }
};

TEST_F(LandscapeView, ZoomStopsAtItsLimits) {
    const struct {
        float before;
        bool in;
        bool changes;
        float after;
    } cases[] = {
        {128.0f / 3, true, false, 128.0f / 3}, {64.0f / 3, true, true, 128.0f / 3},
        {1.0f / 48, false, false, 1.0f / 48},  {1.0f / 24, false, true, 1.0f / 48},
        {1.0f / 6, true, true, 1.0f / 3},      {1.0f / 6, false, true, 1.0f / 12},
    };
    // Zooming doubles or halves between 1/48 and 128/3, and a step that would pass a limit returns
    // false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const auto land = Open(c.before, 2, 1.5);
        EXPECT_EQ(c.in ? land->ZoomIn(100, 100) : land->ZoomOut(), c.changes);
        // Exact comparison works because doubling or halving a float changes only its exponent:
        // 64.0f / 3 doubled is precisely 128.0f / 3.
        EXPECT_EQ(land->Zoom, c.after);
        // The expected number is per case, not a running total, although all cases share one
        // fixture, so the count has to start anew with each Open.
        EXPECT_EQ(renderer.draws, c.changes ? 1 : 0);
        // An accepted zoom in would move the centre towards (100, 100); a refused one must leave
        // it alone.
        if (!c.changes) {
            EXPECT_EQ(land->ViewCentre[0], 2);
            EXPECT_EQ(land->ViewCentre[1], 1.5);
        }
    }
}

// The clicked point becomes the new centre. At zoom 1/6 a patch is 106.67 pixels, so (160, 480),
// which is 160 pixels left of and below the middle, lies 1.5 patches away: (2 + 1.5, 1.5 - 1.5) =
// (3.5, 0). At zoom 2/3 a patch is 426.67 pixels, so Pan(64, -128) moves the centre by 0.15 and
// -0.3.
TEST_F(LandscapeView, ZoomKeepsTheClickedPointAndPanFollowsTheMouse) {
    const auto land = Open(1.0f / 6, 2, 1.5);
    const struct {
        const char* what;
        std::function<void()> step;
        float zoom;
        double cx, cy;
        // The landscape points at view pixels (0, 0) and (640, 640).
        double x0, y0, x1, y1;
    } steps[] = {
        {"the start", [] {}, 1.0f / 6, 2, 1.5, 9600, 8640, -1920, -2880},
        {"zoom in at (160, 480)", [&] { land->ZoomIn(160, 480); }, 1.0f / 3, 3.5, 0, 9600, 2880,
         3840, -2880},
        {"zoom in at the centre", [&] { land->ZoomIn(320, 320); }, 2.0f / 3, 3.5, 0, 8160, 1440,
         5280, -1440},
        {"pan", [&] { land->Pan(64, -128); }, 2.0f / 3, 3.65, -0.3, 8448, 864, 5568, -2016},
        {"zoom out keeps the centre", [&] { land->ZoomOut(); }, 1.0f / 3, 3.65, -0.3, 9888, 2304,
         4128, -3456},
    };
    // The zoom is a Single: one sixth of it is not quite a sixth.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_FLOAT_EQ(land->Zoom, s.zoom);
        EXPECT_NEAR(land->ViewCentre[0], s.cx, 1e-6);
        EXPECT_NEAR(land->ViewCentre[1], s.cy, 1e-6);
        const TPointD a = land->ScreenToWorld(0, 0), b = land->ScreenToWorld(640, 640);
        EXPECT_NEAR(a.x, s.x0, 1e-2);
        EXPECT_NEAR(a.y, s.y0, 1e-2);
        EXPECT_NEAR(b.x, s.x1, 1e-2);
        EXPECT_NEAR(b.y, s.y1, 1e-2);
    }
    // What lay under the press lies under the release after a pan.
    const TPointD under = land->ScreenToWorld(100, 200);
    // The release point is the press point plus the pan: (100 - 37, 200 + 21) = (63, 221).
    land->Pan(-37, 21);
    const TPointD after = land->ScreenToWorld(63, 221);
    EXPECT_NEAR(after.x, under.x, 1e-6);
    EXPECT_NEAR(after.y, under.y, 1e-6);
}

TEST_F(LandscapeView, ZoomAndPanLoadWhatComesIntoView) {
    // Texture files: (0, 0) and (1, 2) 256 pixels wide, (2, 0) 128; the window holds 128.
    const auto land = Open(1.0f / 6, 2, 1.5);
    // Textures go back to reduced once out of view or below zoom 1/2, whereas forests and tiles
    // stay loaded after the centre leaves their patch, so those sets only grow. The zoom in at
    // (400, 400) moves the centre by 80 / 426.67 = 0.1875 patches to (1.8125, 1.3125), which makes
    // (1, 1) the centre patch.
    const struct {
        const char* what;
        std::function<void()> step;
        std::set<Patch> fullTextures, forests, tiles;
        Patch centre; // CentrePatchX, CentrePatchY
    } steps[] = {
        {"below zoom 1/2 every texture is reduced",
         [&] { land->ZoomIn(320, 320); },
         {},
         {},
         {},
         {2, 1}},
        {"from zoom 1/2 the textures in view are full",
         [&] { land->ZoomIn(320, 320); },
         {{1, 2}, {2, 0}},
         {},
         {},
         {2, 1}},
        // Tiles load from zoom 1: the 3 x 3 around the centre that have files.
        {"from zoom 1 the centre's forest and the tiles around it",
         [&] { land->ZoomIn(400, 400); },
         {{2, 0}},
         {{1, 1}},
         {{1, 1}},
         {1, 1}},
        {"a pan into another patch loads its forest and tiles",
         [&] { land->Pan(600, 700); },
         {},
         {{1, 1}, {2, 2}},
         {{1, 1}, {3, 2}},
         {2, 2}},
        {"zoom out loads no forest below zoom 1",
         [&] { land->ZoomOut(); },
         {{1, 2}},
         {{1, 1}, {2, 2}},
         {{1, 1}, {3, 2}},
         {2, 2}},
        {"and reduces every texture below zoom 1/2",
         [&] { land->ZoomOut(); },
         {},
         {{1, 1}, {2, 2}},
         {{1, 1}, {3, 2}},
         {2, 2}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(FullTextures(*land), s.fullTextures);
        EXPECT_EQ(Loaded(land->Forests, *land), s.forests);
        EXPECT_EQ(Loaded(land->Tiles, *land), s.tiles);
        EXPECT_EQ(Patch(land->CentrePatchX, land->CentrePatchY), s.centre);
        for (const Patch& p : textured) {
            const TPatchTexture& t = land->PatchTextures[land->PatchIndex(p.first, p.second)];
            // Patch (2, 0) is 128 wide even at full resolution because its file is no larger;
            // p.first < 2 picks out the two 256-pixel files, whose width does tell full from
            // reduced.
            EXPECT_EQ(t.Width(), s.fullTextures.count(p) && p.first < 2 ? 256 : 128)
                << p.first << ", " << p.second;
        }
    }
}

// Makes a temporary folder the current directory, where the crop is expected. The destructor body
// runs before the members are destroyed, so the old directory is current again by the time the
// temporary one is removed.
struct ViewCrop : LandscapeView {
    QTemporaryDir output;
    QString previous = QDir::currentPath();

    ViewCrop() { QDir::setCurrent(output.path()); }
    ~ViewCrop() override { QDir::setCurrent(previous); }
};

TEST_F(ViewCrop, WritesTheClickedPatchMirroredAt512Pixels) {
    // At zoom 1/2 around (1.5, 1.5) patch (1, 1) covers view pixels 160..479 both ways and patch
    // (2, 1) columns -160..159.
    const auto land = Open(0.5f, 1.5, 1.5);
    // Gives every view pixel its own colour, so a crop pixel proves which one it came from: blue
    // carries the bits above 255, and (479, 479) becomes (223, 223, 17).
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 640; ++x)
            land->ViewBitmap.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) | (y >> 8) << 4));
    // Each crop pixel steps 320 / 512 = 0.625 view pixels backwards from the patch's far edge:
    // column 256 shows 479 - 160 = 319. For patch (2, 1), column 255 shows 159 - 159 = 0, the last
    // one inside the view.
    const struct {
        const char* what;
        int sx, sy;
        const char* name;
        // Crop pixels and the view pixels they show (-1: black, beyond the view).
        std::vector<std::tuple<int, int, int, int>> pixels;
    } cases[] = {
        {"a patch in view",
         200,
         300,
         "Output001001.bmp",
         {{0, 0, 479, 479}, {511, 511, 160, 160}, {511, 0, 160, 479}, {256, 256, 319, 319}}},
        {"a patch half beyond the view's left edge",
         100,
         300,
         "Output002001.bmp",
         {{0, 0, 159, 479}, {511, 0, -1, -1}, {255, 0, 0, 479}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = land->SaveViewCrop(c.sx, c.sy);
        EXPECT_EQ(path, output.path().toStdString() + "/" + c.name);
        const Bytes bytes = ReadFile(path);
        // Stops the test before the header bytes below are read from a file too short to have
        // them.
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[28], 24) << "bits per pixel";
        const auto read = platform::image::loadBmpFile(path);
        ASSERT_TRUE(read) << read.error;
        const platform::image::Bitmap24& crop = read.image->pixels;
        ASSERT_EQ(crop.width, 512);
        ASSERT_EQ(crop.height, 512);
        for (const auto& [u, v, x, y] : c.pixels) {
            const std::uint8_t* p = crop.pixel(u, v);
            // The loaded bitmap stores blue, green, red, hence the reversed indices.
            const QRgb seen = qRgb(p[2], p[1], p[0]);
            EXPECT_EQ(seen, x < 0 ? qRgb(0, 0, 0) : land->ViewBitmap.pixel(x, y)) << u << ", " << v;
        }
    }
    EXPECT_EQ(renderer.draws, 0) << "nothing else changes";

    // A file that cannot be written is the caller's to report.
    std::filesystem::create_directory(output.path().toStdString() + "/Output001000.bmp");
    // The click at (200, 500) falls in patch (1, 0), since 1.5 - 180 / 320 is about 0.94; the
    // directory just created under that patch's file name makes the write fail.
    EXPECT_THROW(land->SaveViewCrop(200, 500), std::runtime_error);
}

} // namespace
