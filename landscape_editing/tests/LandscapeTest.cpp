/*
 * Checks how a landscape opens from its files and how it behaves while it is viewed and edited,
 * from terrain, textures, forests and height tiles to albedo, airports and object models. The
 * tests write small files with known contents, open the landscape, set Zoom and ViewCentre, and
 * call the loaders that a redraw would need. Texture work runs partly on workers:
 * UpdateVisibleTextures starts it, WaitForTextureWork lets it finish, and a further
 * UpdateVisibleTextures takes over the results, so the order of these calls matters. Messages and
 * progress go to recorders, through which the tests see warnings. Input that a landscape cannot do
 * without raises an exception, while a fault in optional data gives a warning and the opening goes
 * on.
 */
#include "landscape_editing/core/Landscape.h"
#include "LandscapeFixture.h"
#include "Recorders.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

using fixture::GridHeight;
using fixture::kHeight;
using fixture::kWidth;

// True for a folder as well as for a file, as QFileInfo::exists makes no difference between them.
bool Exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

struct LandscapeTest : ::testing::Test {
    QTemporaryDir temp;
    // Taken from temp, which must therefore stay declared before it.
    std::string dir = temp.path().toStdString();
    platform::RecordingMessages messages;
    platform::RecordingProgress progress;
    ScriptedAirportDialog dialog;
    TObjectCatalogue catalogue;
    TLandscapeSettings settings;

    // The catalogue spells its names "House" and "Mast", while the object file of the fixture has
    // "mast". The tests rely on the lookup ignoring letter case.
    LandscapeTest() {
        catalogue.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
        catalogue.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
        settings.ViewWidth = 400;
        settings.ViewHeight = 300;
    }

    // Reads the files afresh on every call and lets the exception of a failed opening through to
    // the test. The settings must be filled in before the call, as they decide what is loaded.
    std::unique_ptr<TLandscape> Open() {
        return std::make_unique<TLandscape>(
            dir + "/Land", settings,
            TLandscapeServices{&messages, &progress, &catalogue, &dialog, nullptr});
    }
    // Patch (0, 0) shown at full size (its pixels then in seen), then reduced at zoom 1/4.
    static void ShowFullSizeThenReduced(TLandscape& land,
                                        platform::image::RgbaImage* seen = nullptr) {
        land.Zoom = 1;
        land.ViewCentre[0] = land.ViewCentre[1] = 0.5;
        land.UpdateVisibleTextures();
        EXPECT_TRUE(land.PatchTextures[0].FullResolution);
        // The decoded full-size picture is taken here because the next step replaces it. For a
        // block-compressed file it is this picture, and not the pixels first drawn, that the
        // reduction starts from.
        if (seen)
            *seen = land.PatchTextures[0].Image();
        // The patch is still in view at this zoom, so its reduced picture is held unpacked until
        // the view leaves it.
        land.Zoom = 0.25f;
        land.UpdateVisibleTextures();
        EXPECT_FALSE(land.PatchTextures[0].FullResolution);
    }
    // The view moved off the landscape, and a user's pause: what left the view is packed.
    static void LookAway(TLandscape& land) {
        // The first update finds the patches out of view and hands them to the workers, the wait
        // lets the packing finish, and the second update takes the results. Leaving out either of
        // the last two calls would let a test look at a patch that is not yet packed.
        land.ViewCentre[0] = land.ViewCentre[1] = 50;
        land.UpdateVisibleTextures();
        land.WaitForTextureWork();
        land.UpdateVisibleTextures();
    }
    // Joins every message, whatever its caption, so that a test can search them or print them when
    // it fails.
    std::string AllWarnings() const {
        std::string all;
        for (const auto& m : messages.shown())
            all += m.caption + ": " + m.text + "\n";
        return all;
    }
};

TEST_F(LandscapeTest, NonSquareLandscapeOpensWithEverythingItHolds) {
    fixture::WriteFull(dir);
    const auto land = Open();
    EXPECT_EQ(land->LandscapeName, "Land");
    // The grid is 257 x 193 points and a patch spans 64 steps, so there are 256 / 64 = 4 patches
    // across and 192 / 64 = 3 down. Unequal sides make a swap of the two show.
    EXPECT_EQ(land->PatchesX, 4);
    EXPECT_EQ(land->PatchesY, 3);
    EXPECT_EQ(land->Resolution, 30);
    // The four corners catch an x/y swap.
    EXPECT_EQ(land->GridHeightAt(0, 0), GridHeight(0, 0));
    EXPECT_EQ(land->GridHeightAt(kWidth - 1, 0), GridHeight(256, 0));
    EXPECT_EQ(land->GridHeightAt(0, kHeight - 1), GridHeight(0, 192));
    EXPECT_EQ(land->GridHeightAt(kWidth - 1, kHeight - 1), GridHeight(256, 192));
    EXPECT_EQ(land->MaxHeight, GridHeight(256, 192));
    EXPECT_EQ(land->Zoom, 1.0f / 6);
    // The view opens at half the patch counts in whole numbers: 4 / 2 = 2 and 3 / 2 = 1.
    EXPECT_EQ(land->ViewCentre[0], 2);
    EXPECT_EQ(land->ViewCentre[1], 1);
    EXPECT_EQ(land->ViewBitmap.width(), 400);

    ASSERT_EQ(land->Objects->Count(), 3u);
    // The object keeps the spelling of its file but takes the colour of the catalogue's "Mast".
    EXPECT_EQ((*land->Objects)[1].Name, "mast");
    EXPECT_EQ((*land->Objects)[1].Color, 0x00FF00u);
    // The third object's name is not in the catalogue. It stays in the list, with a radius of 0.
    EXPECT_EQ((*land->Objects)[2].Radius, 0);

    ASSERT_EQ(land->Turnpoints.size(), 2u);
    EXPECT_EQ(land->Turnpoints[0].Name, "A very long turn");
    EXPECT_EQ(land->Turnpoints[1].Name, "Short");

    ASSERT_EQ(land->CalibrationPoints.size(), 3u);
    EXPECT_EQ(land->CalibrationPoints[1].X, 7680);
    EXPECT_EQ(land->CalibrationPoints[2].Y, 200.25);
    EXPECT_EQ(land->CalibrationPoints[2].Longitude, 7.25);

    ASSERT_EQ(land->Airports.size(), 2u);
    const TAirport& alpha = land->Airports[0];
    EXPECT_EQ(alpha.NameText, "Alpha");
    EXPECT_NEAR(alpha.Position.x, 1000, 0.5);
    EXPECT_NEAR(alpha.Position.y, 2000, 0.5);
    EXPECT_EQ(alpha.Position.z, 450);
    EXPECT_FLOAT_EQ(alpha.RunwayLength, 800);
    EXPECT_FLOAT_EQ(alpha.FrequencyValue, 122.8f);
    ASSERT_TRUE(alpha.ModelO && alpha.ModelG);
    EXPECT_EQ(alpha.ModelO->Vertices.size(), 8u); // kept for drawing
    EXPECT_EQ(alpha.ModelG->BoundsMax.y, 400);
    EXPECT_TRUE(land->Airports[1].AsphaltFlag);
    EXPECT_TRUE(land->Airports[1].ModelO->Vertices.empty()); // no model files: an empty model
    EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
}

TEST_F(LandscapeTest, HeadingsOfBothDirectionForms) {
    // Directions from 100000 up hold hundredths of a degree above that base: 127050 gives (127050
    // - 100000) / 100 = 270.5. Smaller ones are whole degrees. The heading is in radians with half
    // a turn added, and it is not brought back below a full turn, so 270 degrees gives about 7.85.
    const struct {
        std::int32_t direction;
        double degrees;
    } cases[] = {{270, 270}, {127000, 270}, {127050, 270.5}, {0, 0}, {100000, 0}};
    for (const auto& c : cases) {
        TAirportRecord r;
        r.Direction = c.direction;
        EXPECT_NEAR(AirportHeading(r), c.degrees * M_PI / 180 + 3.14159265, 1e-6) << c.direction;
    }
}

TEST_F(LandscapeTest, HeightAtTakesTheNearestPointInsideTheGrid) {
    fixture::WriteTerrain(dir);
    const auto land = Open();
    // Points are 30 apart. 44 / 30 = 1.47 goes to 1 and 16 / 30 = 0.53 goes to 1, while 45 / 30 =
    // 1.5 goes to the even 2. Positions outside the grid are clamped to its edges, so (-500, 3000)
    // reads point (0, 100). NaN must be caught before it is turned into an index, a conversion C++
    // leaves undefined, and it reads point 0.
    const struct {
        double x, y;
        int i, j;
    } cases[] = {{0, 0, 0, 0},         {44, 16, 1, 1},         {45, 45, 2, 2}, // halves to even
                 {-500, 3000, 0, 100}, {1e9, -1e9, 256, 0},    {7680, 5760, 256, 192},
                 {1e9, 1e9, 256, 192}, {std::nan(""), 0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(land->HeightAt(c.x, c.y), GridHeight(c.i, c.j)) << c.x << " " << c.y;
}

TEST_F(LandscapeTest, HeightTilesAroundTheViewCentreInBothNameForms) {
    fixture::WriteFull(dir);
    const auto land = Open();
    land->LoadVisibleHeightTiles(); // zoom 1/6: nothing loads
    EXPECT_FALSE(land->Tiles[land->PatchIndex(1, 1)].Loaded);
    land->Zoom = 1;
    land->ViewCentre[0] = 2.5;
    land->ViewCentre[1] = 1.5;
    land->LoadVisibleHeightTiles();
    // The centre patch is the whole part of the view centre: 2.5 gives 2. Tiles are then tried for
    // columns 1 to 3 and rows 0 to 2.
    EXPECT_EQ(land->CentrePatchX, 2);
    EXPECT_TRUE(land->Tiles[land->PatchIndex(1, 1)].Loaded);
    EXPECT_TRUE(land->Tiles[land->PatchIndex(3, 2)].Loaded);
    EXPECT_FALSE(land->Tiles[land->PatchIndex(2, 2)].Loaded); // no file
    EXPECT_FALSE(land->Tiles[land->PatchIndex(0, 0)].Loaded); // outside the 3 x 3
    // An index is the patch times 192 plus the sample within the tile. Index 768 = 4 * 192 would
    // belong to a fifth tile, so it is read as sample 192 of the fourth. Negative indices are
    // clamped to 0, and a place whose tile is not loaded reads as 0.
    const struct {
        int ix, iy;
        std::uint16_t value;
    } cases[] = {
        {192 + 5, 192 + 7, fixture::TileSample(1, 1, 5, 7)},
        {3 * 192 + 1, 2 * 192 + 2, fixture::TileSample(3, 2, 1, 2)},
        // The far edge is the last tile's sample 192; beyond it is clamped.
        {4 * 192, 3 * 192, fixture::TileSample(3, 2, 192, 192)},
        {100000, 100000, fixture::TileSample(3, 2, 192, 192)},
        {4 * 192, 2 * 192 + 10, fixture::TileSample(3, 2, 192, 10)},
        {-5, -5, 0}, // tile (0, 0) is not loaded
        {2 * 192 + 3, 192, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(land->TileHeightAt(c.ix, c.iy), c.value) << c.ix << " " << c.iy;
}

TEST_F(LandscapeTest, ReducedTexturesAreMadeAndCached) {
    fixture::WriteFull(dir);
    const auto land = Open();
    // A fatal check, because the next lines take the first and the last event, which an empty list
    // does not have.
    ASSERT_FALSE(progress.events().empty());
    EXPECT_EQ(progress.events()[0].text, "Loading textures");
    EXPECT_EQ(progress.events().back().call, platform::RecordingProgress::Call::End);
    EXPECT_TRUE(Exists(dir + "/Working/Textures/Small/t000000.dds"));
    EXPECT_TRUE(Exists(dir + "/Working/Textures/Small/t001002.dds"));  // from t0102.dds
    EXPECT_FALSE(Exists(dir + "/Working/Textures/Small/t002000.dds")); // 128 wide already
    // Patches (0, 0) and (1, 2) come from larger files and are reduced to 128. Patch (2, 0) is 128
    // wide in its own file, so it is used as it is and gets no cached copy.
    EXPECT_EQ(land->PatchTextures[land->PatchIndex(0, 0)].Width(), 128);
    EXPECT_EQ(land->PatchTextures[land->PatchIndex(1, 2)].Width(), 128);
    EXPECT_EQ(land->PatchTextures[land->PatchIndex(2, 0)].Width(), 128);
    // A patch without a texture file keeps an empty entry, so the list can still be indexed by
    // PatchIndex.
    EXPECT_TRUE(land->PatchTextures[land->PatchIndex(3, 0)].Empty());
    // Pixel colour R, G, B, A of B, G, R, A = 0xFF102030.
    const platform::image::RgbaImage image = land->PatchTextures[0].Image();
    // The image in memory is in the order R, G, B, A, while the file holds B, G, R, A. A missing
    // swap would give 0x30 at index 0.
    const std::uint8_t* p = image.pixel(5, 5);
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[2], 0x30);
}

// A converted texture carries its mipmaps: the map and the reduced copy take the first level,
// the copy keeps the file's block format, and the next opening reads the copy.
TEST_F(LandscapeTest, ReducedCopyComesFromTheFirstLevelOfAMipmappedTexture) {
    fixture::WriteTerrain(dir);
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    dds.faces.emplace_back();
    for (int size = 256; size >= 1; size /= 2) {
        platform::image::RgbaImage level(size, size);
        // Only the first level has red 0x84 and the smaller ones have 0x08, so the red value tells
        // which level a picture was made from. A copy taken from the ready-made 128-pixel level
        // would show 0x08.
        const std::uint8_t colour[4] = {std::uint8_t(size == 256 ? 0x84 : 0x08), 0x80, 0x10, 0xFF};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                std::copy(colour, colour + 4, level.pixel(x, y));
        dds.faces[0].push_back(std::move(level));
    }
    const auto file = platform::image::writeDds(dds);
    ASSERT_TRUE(file);
    WriteFile(dir + "/Textures/t001000.dds", *file.value);
    const std::string copy = dir + "/Working/Textures/Small/t001000.dds";
    // The first opening makes the copy, after which the full-size file is deleted at the end of
    // the round. The next opening then has nothing but the copy to read.
    for (const char* opening : {"first", "next"}) {
        const auto land = Open();
        const platform::image::RgbaImage image =
            land->PatchTextures[land->PatchIndex(1, 0)].Image();
        ASSERT_EQ(image.width, 128) << opening;
        EXPECT_EQ(image.pixel(64, 64)[0], 0x84) << opening;
        const auto reduced = platform::image::readDds(ReadFile(copy));
        ASSERT_TRUE(reduced) << opening;
        EXPECT_EQ(reduced.value->format, platform::image::DdsFormat::Bc1);
        EXPECT_EQ(reduced.value->width(), 128);
        // The reduced copy holds one level, although the texture it was made from had a whole
        // chain.
        EXPECT_EQ(reduced.value->levelCount(), 1);
        EXPECT_EQ(reduced.value->faces[0][0].pixel(3, 3)[0], 0x84);
        // Without the full-size file the copy alone serves.
        QFile::remove(QString::fromStdString(dir + "/Textures/t001000.dds"));
    }
}

// The texture loading's bar moves every few percent, from the first column to the last, and the
// window closes after it.
TEST_F(LandscapeTest, TextureProgressStepsEveryFewPercentToTheLastColumn) {
    // A grid of 4097 x 65 points makes 64 patches in a single row, enough columns for the thinning
    // of the steps to show. No textures are written, so the columns pass without any file to read.
    WriteFile(dir + "/Land.trn", TrnFile(64 * 64 + 1, 65, 30, GridHeight));
    const auto land = Open();
    ASSERT_EQ(land->PatchesX, 64);
    const auto& events = progress.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text, "Loading textures");
    std::vector<long long> columns;
    // Event 0 is the one with the caption. The steps follow it without a break, and the loop ends
    // at the first event of another kind, which must be the closing of the window.
    std::size_t at = 1;
    for (; at < events.size() && events[at].call == platform::RecordingProgress::Call::Step; ++at) {
        EXPECT_EQ(events[at].maximum, 63);
        columns.push_back(events[at].position);
    }
    ASSERT_LT(at, events.size());
    EXPECT_EQ(events[at].call, platform::RecordingProgress::Call::End);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), 63);
    // The last column is left out of the check, since it is reported even when it comes less than
    // 3 percent after the one before it.
    for (std::size_t n = 1; n + 1 < columns.size(); ++n)
        EXPECT_GE(platform::progressPercent(columns[n], 63),
                  platform::progressPercent(columns[n - 1], 63) + 3)
            << columns[n];
    // Steps before the last column start at 0 percent and end at 98 or below. At least 3 percent
    // apart, there can be 33 of them, and the last column makes 34.
    EXPECT_LE(columns.size(), 34u);
}

// Texture files are found ignoring letter case, in folder and file names and in either name
// form, at the first opening and at the next, which reads the copy the first one made; a folder
// under a texture's name is passed over.
TEST_F(LandscapeTest, TexturesAreFoundIgnoringLetterCase) {
    fixture::WriteTerrain(dir);
    WriteFile(dir + "/TEXTURES/T001000.DDS", DdsFile(256, 256, 0xFF102030));
    WriteFile(dir + "/Working/Textures/Small/T0201.Dds", DdsFile(128, 128, 0xFF405060));
    // A folder has the three-digit name that would be taken first for patch (3, 0), so the search
    // has to go on to the file under the two-digit name.
    QDir().mkpath(QString::fromStdString(dir + "/Working/Textures/Small/t003000.dds"));
    WriteFile(dir + "/Working/Textures/Small/t0300.dds", DdsFile(128, 128, 0xFF708090));
    for (const char* opening : {"first", "next"}) {
        SCOPED_TRACE(opening);
        const auto land = Open();
        // Each patch has a red value of its own, which shows which file it was read from. Patch
        // (1, 0) comes from the full-size texture and the other two from ready reduced copies.
        for (const auto& [px, py, red] : {std::tuple{1, 0, 0x10}, {2, 1, 0x40}, {3, 0, 0x70}}) {
            const TPatchTexture& patch = land->PatchTextures[land->PatchIndex(px, py)];
            ASSERT_EQ(patch.Width(), 128) << px;
            EXPECT_EQ(patch.Image().pixel(7, 7)[0], red) << px;
        }
        EXPECT_TRUE(land->PatchTextures[land->PatchIndex(0, 0)].Empty());
        EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
        // The new copy is written into the existing folders under the plain lower-case name, and
        // the next opening finds it there.
        EXPECT_TRUE(Exists(dir + "/Working/Textures/Small/t001000.dds"));
    }
}

// A reduced copy cut short (the system stopped while it was written) gives way to its
// full-size texture, which makes it again.
TEST_F(LandscapeTest, ReducedCopyThatDoesNotReadIsMadeAgain) {
    fixture::WriteFull(dir);
    const std::string copy = dir + "/Working/Textures/Small/t000000.dds";
    // The landscape lives inside the lambda, so it is closed before its copy is damaged below.
    const Bytes good = [&] {
        const auto land = Open();
        return ReadFile(copy);
    }();
    // A length of 0 has no header at all. 200 bytes hold the 128-byte header of a .dds and the
    // start of the pixels, so the fault shows only when the pixels are read.
    for (const std::size_t length : {std::size_t(0), std::size_t(200)}) {
        WriteFile(copy, Bytes(good.begin(), good.begin() + std::ptrdiff_t(length)));
        const auto land = Open();
        EXPECT_EQ(land->PatchTextures[0].Width(), 128) << length;
        // The copy made again equals the first one byte for byte, as it comes from the same
        // texture in the same way.
        EXPECT_EQ(ReadFile(copy), good) << length;
        EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
    }
}

// The map goes on without its cached copies, and the warning says why they were not made.
TEST_F(LandscapeTest, ReducedCopiesThatCannotBeWrittenAreToldWithTheReason) {
    fixture::WriteFull(dir);
    // Without this setting the reduced forest maps are not made, and the second warning would not
    // appear.
    settings.DrawLowResForestMap = true;
    for (const char* folder : {"/Working/Textures/Small", "/Working/ForestMaps/Small"}) {
        QDir(QString::fromStdString(dir + folder)).removeRecursively();
        // With a plain file in the folder's place, any path below it fails with ENOTDIR, whose
        // text is looked for in the warnings.
        WriteText(dir + folder, "a file where the folder goes");
    }
    const auto land = Open();
    EXPECT_EQ(land->PatchTextures[0].Width(), 128);
    const std::string warnings = AllWarnings();
    for (const std::string& copy :
         {"The reduced texture \"" + dir + "/Working/Textures/Small/t000000.dds\"",
          "The reduced forest map \"" + dir + "/Working/ForestMaps/Small/s001000.bmp\""})
        EXPECT_NE(warnings.find(copy + " could not be written: " + std::strerror(ENOTDIR) + "."),
                  std::string::npos)
            << warnings;
}

TEST_F(LandscapeTest, TexturesFollowTheDrawTexturesSwitchAndTheSizeSetting) {
    fixture::WriteFull(dir);
    settings.DrawTextures = false;
    auto land = Open();
    EXPECT_TRUE(land->PatchTextures.empty());
    EXPECT_FALSE(Exists(dir + "/Working/Textures/Small/t000000.dds"));
    // Turning the setting on does nothing by itself. The textures appear when LoadTextures is
    // called after it.
    land->Settings.DrawTextures = true;
    land->LoadTextures(true);
    EXPECT_EQ(land->PatchTextures[0].Width(), 128);
    // A size of 0 or below falls back to 128.
    QDir(QString::fromStdString(dir + "/Working")).removeRecursively();
    // The cached copies were removed just before, so the width found below comes from a new
    // reduction under the size setting of 0 and not from a copy made earlier at 128.
    settings.DrawTextures = true;
    settings.MaxTextureSize = 0;
    land = Open();
    EXPECT_EQ(land->PatchTextures[0].Width(), 128);
}

TEST_F(LandscapeTest, FullSizeTexturesComeAndGoWithTheView) {
    fixture::WriteFull(dir);
    const auto land = Open();
    land->Zoom = 1;
    land->ViewCentre[0] = 0.5;
    land->ViewCentre[1] = 0.5;
    land->UpdateVisibleTextures();
    EXPECT_TRUE(land->PatchTextures[0].FullResolution);
    EXPECT_EQ(land->PatchTextures[0].Width(), 256);
    // Only patches within the view go to full size. This one lies outside it and keeps its reduced
    // picture.
    EXPECT_FALSE(land->PatchTextures[land->PatchIndex(1, 2)].FullResolution);
    land->Zoom = 0.25f;
    land->UpdateVisibleTextures();
    // Zooming out brings back the reduced picture in the same entry of the list, so a reference to
    // the entry stays good through the change.
    EXPECT_FALSE(land->PatchTextures[0].FullResolution);
    EXPECT_EQ(land->PatchTextures[0].Width(), 128);
}

// A full-size texture that leaves the view is reduced with the nearest-neighbour filter: the
// reduced picture is the whole texture's nearest-neighbour resize, whatever the format and size
// of the file, and once the view does not show it, it is stored as the reduced copies are.
TEST_F(LandscapeTest, TextureLeavingTheViewIsTheNearestResizeOfTheFullOne) {
    // The sizes take in a square, a wide and a tall texture. The last two are not powers of two,
    // and all three end as 128 x 128. The sides of the compressed ones are multiples of 4, the
    // size of a block.
    const struct {
        platform::image::DdsFormat format;
        int width, height;
    } cases[] = {{platform::image::DdsFormat::Bc1, 256, 256},
                 {platform::image::DdsFormat::Bc3, 520, 264},
                 {platform::image::DdsFormat::Rgba32, 200, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        fixture::WriteTerrain(dir);
        // A reduced copy from the case before would otherwise be taken as the picture of the new
        // texture.
        QDir(QString::fromStdString(dir + "/Working")).removeRecursively();
        platform::image::DdsImage dds;
        dds.format = c.format;
        platform::image::RgbaImage full(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = full.pixel(x, y);
                // The colours change from pixel to pixel, so a filter that averaged neighbours
                // would give other values than picking single pixels does.
                p[0] = std::uint8_t(x * 7 + y);
                p[1] = std::uint8_t(y * 5);
                p[2] = std::uint8_t((x / 3) ^ (y / 2));
                p[3] = std::uint8_t(255 - x % 16);
            }
        dds.faces = {{full}};
        const auto file = platform::image::writeDds(dds, {1, true});
        ASSERT_TRUE(file);
        WriteFile(dir + "/Textures/t000000.dds", *file.value);
        const auto land = Open();
        const TPatchTexture& patch = land->PatchTextures[0];
        platform::image::RgbaImage seen;
        ShowFullSizeThenReduced(*land, &seen);
        // Compared while the patch is still in view and its picture unpacked, so the two must be
        // equal in every pixel even for the lossy formats.
        EXPECT_EQ(patch.Image(), platform::image::resizeNearest(seen, 128, 128));
        LookAway(*land);

        // Builds the expected stored form by the way a reduced copy takes: resize, write as a .dds
        // in the format of the file, and read back the stored bytes without decoding them. The
        // packed patch is then compared block for block.
        platform::image::DdsImage expected;
        expected.format = c.format;
        expected.faces = {{platform::image::resizeNearest(seen, 128, 128)}};
        const auto bytes = platform::image::writeDds(expected, {1, true});
        ASSERT_TRUE(bytes);
        const auto stored = platform::image::readDdsStored(*bytes.value);
        ASSERT_TRUE(stored);
        EXPECT_EQ(patch.Packed.format, c.format);
        EXPECT_TRUE(patch.Packed.level.bytes == stored.value->faces[0][0].bytes);
    }
}

// A block-compressed texture stays in blocks at full size and again when it leaves the view,
// so that the patches a session passed at close zoom do not stay decoded.
TEST_F(LandscapeTest, FullSizeTextureGoesBackToBlocksWhenItLeavesTheView) {
    fixture::WriteTerrain(dir);
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    platform::image::RgbaImage full(256, 256);
    for (std::size_t i = 0; i < full.rgba.size(); i += 4) {
        // 0x84 and 0x10 are values that 5 bits expand to, and 0x82 is one that 6 bits expand to.
        // The colour therefore comes through Bc1 unchanged, and the exact comparison at the end
        // holds.
        const std::uint8_t colour[4] = {0x84, 0x82, 0x10, 0xFF}; // exact in 5:6:5 bits
        std::copy(colour, colour + 4, &full.rgba[i]);
    }
    dds.faces = {{full}};
    const auto file = platform::image::writeDds(dds);
    ASSERT_TRUE(file);
    WriteFile(dir + "/Textures/t000000.dds", *file.value);
    const auto land = Open();
    const TPatchTexture& patch = land->PatchTextures[0];
    land->Zoom = 1;
    land->ViewCentre[0] = land->ViewCentre[1] = 0.5;
    land->UpdateVisibleTextures();
    ASSERT_TRUE(patch.FullResolution);
    EXPECT_EQ(patch.Packed.format, platform::image::DdsFormat::Bc1);
    // Bc1 stores a block of 4 x 4 pixels in 8 bytes, half a byte a pixel: 256 * 256 / 2 = 32768
    // bytes, where decoded pixels would take 262144.
    EXPECT_EQ(patch.Packed.bytes(), 256u * 256 / 2);
    land->Zoom = 0.25f;
    land->UpdateVisibleTextures();
    ASSERT_FALSE(patch.FullResolution);
    LookAway(*land);
    EXPECT_EQ(patch.Packed.format, platform::image::DdsFormat::Bc1);
    // The reduced picture is back in blocks too: 128 * 128 / 2 = 8192 bytes.
    EXPECT_EQ(patch.Packed.bytes(), 128u * 128 / 2);
    const platform::image::RgbaImage reduced = patch.Image();
    ASSERT_EQ(reduced.width, 128);
    EXPECT_EQ(std::vector<std::uint8_t>(reduced.pixel(70, 9), reduced.pixel(70, 9) + 4),
              (std::vector<std::uint8_t>{0x84, 0x82, 0x10, 0xFF}));
}

// A reduced copy is packed as its file was only while the view does not show it, so that the
// map never changes under the user's eyes: a packing done while the patch came back into view
// is not taken, and the copy is packed again once the patch leaves the view.
TEST_F(LandscapeTest, ReducedCopyIsPackedOnlyOutOfView) {
    fixture::WriteFull(dir);
    const auto land = Open();
    const TPatchTexture& patch = land->PatchTextures[0];
    ShowFullSizeThenReduced(*land);
    // PackAs is set while a reduced picture still waits to be packed, and cleared once the packed
    // form has been taken.
    ASSERT_TRUE(patch.PackAs);
    const platform::image::RgbaImage shown = patch.Image();
    land->ViewCentre[0] = land->ViewCentre[1] = 50; // away: packed on a worker
    land->UpdateVisibleTextures();
    land->ViewCentre[0] = land->ViewCentre[1] = 0.5; // back before the packing is taken
    land->UpdateVisibleTextures();
    // Lets the worker finish, so that the next update surely meets a completed packing and has to
    // turn it down because the patch is in view again.
    land->WaitForTextureWork();
    land->UpdateVisibleTextures();
    EXPECT_TRUE(patch.PackAs);
    EXPECT_EQ(patch.Image(), shown);
    LookAway(*land);
    EXPECT_FALSE(patch.PackAs);
    EXPECT_EQ(patch.Packed.format, platform::image::DdsFormat::Rgba32); // as the file
    // Rgba32 stores the pixels as they are, so the picture is the same after packing as before.
    EXPECT_EQ(patch.Image(), shown);
}

// Full-size textures the next zoom may show are read ahead of need; a file replaced since is
// read again when the view reaches it.
TEST_F(LandscapeTest, TextureReadAheadAndReplacedSinceShowsTheNewFile) {
    fixture::WriteFull(dir);
    const auto land = Open();
    // Below the zoom at which full-size textures are shown, but near enough for the next step in
    // to reach it. The update therefore starts reading the texture on a worker.
    land->Zoom = 1.0f / 3; // a zoom in reaches full size
    land->ViewCentre[0] = land->ViewCentre[1] = 0.5;
    land->UpdateVisibleTextures();
    // Makes sure that the old file has been read before it is replaced. Otherwise the worker might
    // read the new one, and the test would pass without meeting stale data.
    land->WaitForTextureWork();
    // Differs from the old file in size and in colour, so either one shows which file the view
    // took.
    WriteFile(dir + "/Textures/t000000.dds", DdsFile(512, 512, 0xFF607080));
    land->Zoom = 2.0f / 3;
    land->UpdateVisibleTextures();
    const TPatchTexture& patch = land->PatchTextures[0];
    ASSERT_TRUE(patch.FullResolution);
    EXPECT_EQ(patch.Width(), 512);
    const platform::image::RgbaImage image = patch.Image();
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixel(5, 5), image.pixel(5, 5) + 4),
              (std::vector<std::uint8_t>{0x60, 0x70, 0x80, 0xFF}));
}

// The view's loaders find a file under its three-digit name in any letter case before one
// under its two-digit name spelt exactly.
TEST_F(LandscapeTest, ViewLoadersTakeTheThreeDigitNameInAnyCaseFirst) {
    fixture::WriteTerrain(dir);
    // Each pair of files differs in content. The three-digit names, written in capitals, hold red
    // 0x10, green and the height 3, and the two-digit names, spelt exactly, hold red 0x40, blue
    // and the height 2.
    WriteFile(dir + "/Textures/T000000.DDS", DdsFile(256, 256, 0xFF102030));
    WriteFile(dir + "/Textures/t0000.dds", DdsFile(256, 256, 0xFF405060));
    WriteFile(dir + "/Working/ForestMaps/S000000.BMP",
              BmpFile(512, 512, [](int, int) { return 0x00FF00u; }));
    WriteFile(dir + "/Working/ForestMaps/s0000.bmp",
              BmpFile(512, 512, [](int, int) { return 0x0000FFu; }));
    Bytes three, two;
    // A full tile of 193 x 193 samples at one height, so any sample tells the two files apart.
    for (int n = 0; n < 193 * 193; ++n) {
        Append(three, std::uint16_t(3));
        Append(two, std::uint16_t(2));
    }
    WriteFile(dir + "/HeightMaps/H000000.TR3", three);
    WriteFile(dir + "/HeightMaps/h0000.tr3", two);
    const auto land = Open();
    land->Zoom = 1;
    land->ViewCentre[0] = land->ViewCentre[1] = 0.5;
    land->UpdateVisibleTextures();
    land->LoadPatchForest(0.5, 0.5);
    land->LoadVisibleHeightTiles();
    const TPatchTexture& texture = land->PatchTextures[0];
    ASSERT_TRUE(texture.FullResolution);
    EXPECT_EQ(texture.Image().pixel(0, 0)[0], 0x10);
    // Forest pixels are stored blue, green, red, so index 1 is the green of the three-digit file.
    // The blue of the other one would leave it at 0.
    EXPECT_EQ(land->Forests[0].LayerS.pixel(0, 0)[1], 0xFF);
    EXPECT_EQ(land->TileHeightAt(5, 5), 3);
}

TEST_F(LandscapeTest, LowResolutionForestMapsSitAtMirroredPlaces) {
    fixture::WriteFull(dir);
    settings.DrawLowResForestMap = true;
    auto land = Open();
    ASSERT_TRUE(land->LowResForestS && land->LowResForestB);
    // Each patch takes 64 x 64 pixels in one bitmap for the whole landscape, 256 x 192 for 4 x 3
    // patches. Both axes run against the patch numbers.
    EXPECT_EQ(land->LowResForestS->width, 4 * 64);
    EXPECT_EQ(land->LowResForestS->height, 3 * 64);
    // s of patch (1, 0) fills the block at ((4 - 1 - 1) * 64, (3 - 1 - 0) * 64).
    EXPECT_EQ(land->LowResForestS->pixel(128, 128)[1], 0xFF);
    // The block of patch (1, 0) covers 128 to 191 on both axes. Its two opposite corners are
    // checked, and then the pixels just outside its left and right sides.
    EXPECT_EQ(land->LowResForestS->pixel(191, 191)[1], 0xFF);
    EXPECT_EQ(land->LowResForestS->pixel(127, 128)[1], 0);
    EXPECT_EQ(land->LowResForestS->pixel(192, 128)[1], 0);
    // b of patch (3, 2) sits at (0, 0); its blue quarter is the block's top-left quarter.
    EXPECT_EQ(land->LowResForestB->pixel(0, 0)[0], 0xFF);
    EXPECT_EQ(land->LowResForestB->pixel(31, 31)[0], 0xFF);
    EXPECT_EQ(land->LowResForestB->pixel(32, 0)[0], 0);
    ASSERT_TRUE(Exists(dir + "/Working/ForestMaps/Small/s001000.bmp"));
    // The next opening takes the cached copy as it is.
    WriteFile(dir + "/Working/ForestMaps/Small/s001000.bmp",
              BmpFile(64, 64, [](int, int) { return 0xFF0000u; }));
    // The copy on disk is now red while the full-size map is still green, so finding red shows
    // that the copy was read and not made again.
    land = Open();
    EXPECT_EQ(land->LowResForestS->pixel(130, 130)[2], 0xFF);
    EXPECT_EQ(land->LowResForestS->pixel(130, 130)[1], 0);
}

TEST_F(LandscapeTest, PatchForestLayersLoadOnceAtZoomOne) {
    fixture::WriteFull(dir);
    const auto land = Open();
    // The same call is made twice. At the opening zoom of 1/6 it returns without loading, and at
    // zoom 1 it loads the patch that holds the point (1.5, 0.5), which is (1, 0).
    land->LoadPatchForest(1.5, 0.5);
    EXPECT_FALSE(land->Forests[land->PatchIndex(1, 0)].Loaded); // zoom 1/6
    land->Zoom = 1;
    land->LoadPatchForest(1.5, 0.5);
    const TPatchForest& forest = land->Forests[land->PatchIndex(1, 0)];
    ASSERT_TRUE(forest.Loaded);
    EXPECT_EQ(forest.LayerS.width, 512);
    EXPECT_EQ(forest.LayerS.pixel(0, 0)[1], 0xFF);
    EXPECT_EQ(forest.LayerB.width, 512); // missing file: an empty layer
    EXPECT_EQ(forest.LayerB.pixel(0, 0)[0], 0);
    // None of these values can be turned into an int, a conversion C++ leaves undefined, so the
    // range has to be checked on the double first. There is nothing to compare afterwards, and
    // returning without a crash is the result.
    for (double p : {-1e300, 1e300, std::nan("")})
        land->LoadPatchForest(p, p); // outside every grid
}

TEST_F(LandscapeTest, AlbedoFromTm3InBothPointSizes) {
    fixture::WriteTerrain(dir);
    const auto value = [](int i, int j) { return std::uint8_t(i * 3 + j * 7); };
    // A point takes one byte or three. With three, the first carries the value and the others are
    // filled with 0xEE here, which would show up in the map if the wrong byte were read.
    for (int stride : {1, 3}) {
        Bytes tm3;
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i)
                for (int b = 0; b < stride; ++b)
                    tm3.push_back(b == 0 ? value(i, j) : 0xEE);
        WriteFile(dir + "/Land.tm3", tm3);
        const auto land = Open();
        ASSERT_EQ(land->AlbedoMap.width, kWidth);
        for (auto [i, j] : {std::pair{0, 0}, {256, 0}, {0, 192}, {17, 33}}) {
            // The map is turned by half a turn against the file. Point (17, 33) is at pixel (256 -
            // 17, 192 - 33) = (239, 159), and its value is 17 * 3 + 33 * 7 = 282, which a byte
            // holds as 26. The value is repeated in the channels, so the map is grey.
            const auto p = land->AlbedoMap.Pixel(kWidth - 1 - i, kHeight - 1 - j);
            EXPECT_EQ(p[0], value(i, j)) << stride << " " << i << " " << j;
            EXPECT_EQ(p[2], value(i, j));
        }
    }
}

// A tm3 cut short, at a row's end or inside a row, fills the points it holds; the rest is black.
TEST_F(LandscapeTest, ShortTm3FillsWhatItHolds) {
    fixture::WriteTerrain(dir);
    // 514 points end exactly after two rows, and 521 end seven points into the third.
    for (std::size_t points : {std::size_t(kWidth) * 2, std::size_t(kWidth) * 2 + 7}) {
        WriteFile(dir + "/Land.tm3", Bytes(points, 0x55));
        const auto land = Open();
        ASSERT_EQ(land->AlbedoMap.width, kWidth);
        // Looks at the first point, the last one in the file and the two after it. For 521 points
        // the first missing one is n = 521, which is column 521 % 257 = 7 of row 2.
        for (std::size_t n : {std::size_t(0), points - 1, points, points + 1}) {
            const int i = int(n % kWidth), j = int(n / kWidth);
            EXPECT_EQ(land->AlbedoMap.Pixel(kWidth - 1 - i, kHeight - 1 - j)[1],
                      n < points ? 0x55 : 0)
                << points << " " << n;
        }
    }
}

// Kept at the size read, so the thermal export refuses it instead of taking black albedo for
// the part it lacks.
TEST_F(LandscapeTest, AlbedoBitmapSmallerThanTheGridIsKeptAsRead) {
    fixture::WriteTerrain(dir);
    WriteFile(dir + "/Working/ThermalMap/Albedo.bmp",
              BmpFile(100, 50, [](int, int) { return 0x000080u; }));
    const auto land = Open();
    ASSERT_EQ(land->AlbedoMap.width, 100);
    ASSERT_EQ(land->AlbedoMap.height, 50);
    // The bitmap has only its blue byte set, yet the map shows 0x80 in its second channel: the one
    // value is spread over the pixel, as it is for a .tm3.
    EXPECT_EQ(land->AlbedoMap.Pixel(99, 49)[1], 0x80);
    EXPECT_NE(AllWarnings().find("Albedo.bmp"), std::string::npos) << AllWarnings();
    // Drops the warning of the opening, so that the list compared below holds the message of the
    // export alone.
    messages.clear();
    EXPECT_FALSE(land->ExportThermalMap());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Thermal map not loaded."});
    EXPECT_FALSE(Exists(dir + "/Land.tm3"));
}

TEST_F(LandscapeTest, ImportTdm) {
    fixture::WriteTerrain(dir);
    const auto land = Open();
    EXPECT_TRUE(land->AlbedoMap.empty());
    // A .tdm starts with its width and height, followed by one byte a point. Besides the good 3 x
    // 2 file there is one with 1 of its 6 bytes, one whose sides multiply to 2^60 and would come
    // to 0 in 32 bits, one with a negative width, and one too short for the two numbers.
    const struct {
        Bytes file;
        bool ok;
    } cases[] = {
        {[] {
             Bytes b;
             Append(b, 3);
             Append(b, 2);
             for (int i = 0; i < 6; ++i)
                 b.push_back(std::uint8_t(i * 10));
             return b;
         }(),
         true},
        {[] {
             Bytes b;
             Append(b, 3);
             Append(b, 2);
             b.push_back(1);
             return b;
         }(),
         false},
        {[] {
             Bytes b;
             Append(b, 0x40000000);
             Append(b, 0x40000000);
             b.push_back(1);
             return b;
         }(),
         false},
        {[] {
             Bytes b;
             Append(b, -3);
             Append(b, 2);
             return b;
         }(),
         false},
        {Bytes{1, 2, 3}, false},
    };
    // The cases run on the same landscape with the good file first, so the failures after it also
    // show that a refused import leaves the earlier map alone.
    for (const auto& c : cases) {
        WriteFile(dir + "/Land.tdm", c.file);
        messages.clear();
        land->ImportTDM();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  c.ok ? "TDM file imported."
                       : "Can't import TDM file, file not present or corrupted.");
        EXPECT_EQ(messages.shown()[0].caption, c.ok ? "Info" : "Error");
    }
    // The good file's byte (column c, row r) is pixel (2 - c, 1 - r).
    land->ImportTDM(); // the last file failed: the map is still the good one
    ASSERT_EQ(land->AlbedoMap.width, 3);
    EXPECT_EQ(land->AlbedoMap.Pixel(2, 1)[0], 0);
    // Pixel (0, 0) is column 2 of row 1, which is byte 1 * 3 + 2 = 5 of the file, with the value 5
    // * 10 = 50.
    EXPECT_EQ(land->AlbedoMap.Pixel(0, 0)[1], 50);
}

// Apart from the .trn, the files a landscape is made of may be missing. Each then gives an empty
// list or map, without a warning.
TEST_F(LandscapeTest, LandscapeWithOnlyItsTerrainOpens) {
    fixture::WriteTerrain(dir);
    const auto land = Open();
    EXPECT_EQ(land->Objects->Count(), 0u);
    EXPECT_TRUE(land->Airports.empty());
    EXPECT_TRUE(land->Turnpoints.empty());
    EXPECT_TRUE(land->CalibrationPoints.empty());
    EXPECT_TRUE(land->AlbedoMap.empty());
    EXPECT_TRUE(land->PatchTextures[0].Empty());
    EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
}

TEST_F(LandscapeTest, BadFilesThatStopTheOpening) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> write;
        const char* message;
    } cases[] = {
        {"no .trn", [](const std::string&) {}, "Land.trn"},
        {"short .trn", [](const std::string& d) { WriteFile(d + "/Land.trn", Bytes(20)); },
         "36-byte"},
        {"truncated grid",
         [](const std::string& d) {
             Bytes b = TrnFile(257, 193, 30, GridHeight);
             // One byte short is enough: the length needed follows from the width and height in
             // the header, and it is checked before the grid is used.
             b.resize(b.size() - 1);
             WriteFile(d + "/Land.trn", b);
         },
         "needs"},
        {"zero resolution",
         [](const std::string& d) { WriteFile(d + "/Land.trn", TrnFile(65, 65, 0, GridHeight)); },
         "resolution"},
        {"bad calibration number",
         [](const std::string& d) {
             fixture::WriteTerrain(d);
             // The first line is good and the third field of the second is not a number. The
             // message has to name the line, so that the user can find it in the file.
             WriteText(d + "/Working/CalibrationPoints.csv", "1,2,3,4\n1,2,x,4\n");
         },
         "line 2"},
        {"folder for a .trn",
         [](const std::string& d) { QDir().mkpath(QString::fromStdString(d + "/Land.trn")); },
         "Land.trn\": file to open is a directory"},
        {"folder for a .tm3",
         [](const std::string& d) {
             fixture::WriteFull(d);
             QDir().mkpath(QString::fromStdString(d + "/Land.tm3"));
         },
         "Land.tm3\": file to open is a directory"},
        // The first of the faults stops the opening.
        {"folders for a .trn and a .tm3",
         [](const std::string& d) {
             // Both files are at fault here, and the message must be that of the .trn, which is
             // read first.
             QDir().mkpath(QString::fromStdString(d + "/Land.trn"));
             QDir().mkpath(QString::fromStdString(d + "/Land.tm3"));
         },
         "Land.trn\": file to open is a directory"},
    };
    for (const auto& c : cases) {
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir));
        c.write(dir);
        try {
            // The result is not kept, since the constructor is expected to throw. Should it
            // return, the next line records the failure.
            Open();
            ADD_FAILURE() << c.what << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST_F(LandscapeTest, BadFilesThatOpenWithAWarning) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> write;
        const char* warning;
    } cases[] = {
        {"partial .obj",
         [](const std::string& d) {
             Bytes b = ObjRecord(1, 2, 3, 1, 0, "House.c3d");
             // A record takes 152 bytes, so 200 bytes hold one whole object and 48 bytes over, the
             // number the warning has to give.
             b.resize(200);
             WriteFile(d + "/Land.obj", b);
         },
         "48 bytes"},
        {"partial .apt",
         [](const std::string& d) {
             Bytes b = fixture::Airport("Alpha", 1, 2, 3, 0, false);
             b.resize(100);
             WriteFile(d + "/Land.apt", b);
         },
         "28 bytes"},
        {"corrupt texture",
         [](const std::string& d) { WriteFile(d + "/Textures/t001001.dds", Bytes(300, 7)); },
         "t001001.dds"},
        {"corrupt forest layer",
         [](const std::string& d) {
             WriteFile(d + "/Working/ForestMaps/s000000.bmp", Bytes(10, 1));
         },
         "s000000.bmp"},
        {"unsafe airport name",
         [](const std::string& d) {
             WriteFile(d + "/Land.apt", fixture::Airport("../x", 1, 2, 3, 0, false));
         },
         "../x"},
        {"tm3 of another size",
         [](const std::string& d) { WriteFile(d + "/Land.tm3", Bytes(1000, 9)); }, "Land.tm3"},
        {"blank calibration lines",
         [](const std::string& d) {
             // Empty lines and a line of spaces count as blank. They are passed over without a
             // warning, and the one real line still gives its point.
             WriteText(d + "/Working/CalibrationPoints.csv", "\r\n1,2,3,4\r\n  \r\n");
         },
         nullptr},
    };
    for (const auto& c : cases) {
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir));
        fixture::WriteTerrain(dir);
        c.write(dir);
        // Makes the opening read the forest layers. Without it the damaged s000000.bmp would not
        // be touched and no warning would come.
        settings.DrawLowResForestMap = true;
        messages.clear();
        std::unique_ptr<TLandscape> land;
        // The variable is declared before the macro, as anything declared inside it would be gone
        // after the statement.
        ASSERT_NO_THROW(land = Open()) << c.what;
        if (!c.warning) {
            EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
            EXPECT_EQ(land->CalibrationPoints.size(), 1u);
            continue;
        }
        // One fault gives one message. The count also shows that the rest of the landscape loaded
        // without complaint.
        ASSERT_EQ(messages.shown().size(), 1u) << c.what;
        EXPECT_EQ(messages.shown()[0].caption, "Warning");
        EXPECT_NE(messages.shown()[0].text.find(c.warning), std::string::npos)
            << c.what << ": " << messages.shown()[0].text;
    }
}

// A tile of another size keeps the samples it has; the rest are 0, and the file is named.
TEST_F(LandscapeTest, WrongSizedHeightTileIsPaddedWithZero) {
    const struct {
        const char* what;
        std::size_t samples;
    } cases[] = {{"ten samples", 10},
                 {"no bytes", 0},
                 {"one sample too many", std::size_t(THeightTile::kSize) * THeightTile::kSize + 1}};
    fixture::WriteTerrain(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes tile;
        for (std::size_t n = 0; n < c.samples; ++n)
            Append(tile, std::uint16_t(500 + n));
        WriteFile(dir + "/HeightMaps/h001001.tr3", tile);
        messages.clear();
        const auto land = Open();
        land->Zoom = 2;
        land->ViewCentre[0] = land->ViewCentre[1] = 1.5;
        land->LoadVisibleHeightTiles();
        // The samples are numbered 500, 501 and so on, and the second index runs through
        // neighbouring ones. With ten in the file, k = 9 reads 509 and k = 10 reads 0. With one
        // too many the tile is full, and k = 10 reads 510.
        for (std::size_t k : {0, 9, 10})
            EXPECT_EQ(std::size_t(land->TileHeightAt(192, 192 + int(k))),
                      k < c.samples ? 500 + k : std::size_t(0))
                << k;
        if (c.samples < 10) {
            EXPECT_EQ(land->TileHeightAt(192 + 100, 192 + 100), 0);
        }
        EXPECT_NE(AllWarnings().find("h001001.tr3"), std::string::npos) << AllWarnings();
    }
}

TEST_F(LandscapeTest, AirportAddEditDeleteAndSave) {
    fixture::WriteFull(dir);
    const Bytes original = ReadFile(dir + "/Land.apt");
    const auto land = Open();
    // Saving without an edit must give back the same bytes, so the parts of a record that are not
    // shown to the user have to be kept as well.
    land->SaveAirports();
    EXPECT_EQ(ReadFile(dir + "/Land.apt"), original);

    // "Add" then "Cancel": nothing is added.
    TAirportRecord offered;
    // The scripted dialog runs edit on the record it is given and then answers with confirm. Here
    // edit only notes what was offered, and the answer is Cancel.
    dialog.confirm = false;
    dialog.edit = [&](TAirportRecord& r) { offered = r; };
    // An index of -1 stands for a new airport, which starts from a record with default values. It
    // joins the list only if the dialog is confirmed.
    land->EditAirport(-1);
    EXPECT_EQ(land->Airports.size(), 2u);
    EXPECT_EQ(offered.Name(), "New");
    EXPECT_EQ(offered.Frequency, 123.5f);

    // "Add" then "OK": the new airport as the dialog left it, without models.
    dialog.confirm = true;
    dialog.edit = nullptr;
    land->EditAirport(-1);
    ASSERT_EQ(land->Airports.size(), 3u);
    EXPECT_EQ(land->Airports[2].Record.Name(), "New");
    EXPECT_EQ(land->Airports[2].Record.Frequency, 123.5f);
    EXPECT_EQ(land->Airports[2].NameText, "New");
    EXPECT_FALSE(land->Airports[2].ModelO);

    // "Properties" with OK: the derived fields follow, the models stay.
    dialog.confirm = true;
    dialog.edit = [](TAirportRecord& r) {
        r.SetName("Gamma");
        // 109000 is the form in hundredths of a degree: 9000 / 100 = 90 degrees, so the heading
        // expected below is a quarter turn plus the half turn that is added to every heading.
        r.Direction = 100000 + 9000;
        r.Width = 25;
    };
    land->EditAirport(0);
    EXPECT_EQ(land->Airports[0].NameText, "Gamma");
    EXPECT_NEAR(land->Airports[0].Heading, M_PI / 2 + 3.14159265, 1e-6);
    EXPECT_EQ(land->Airports[0].RunwayWidth, 25);
    EXPECT_EQ(land->Airports[0].ModelO->Vertices.size(), 8u);

    land->DeleteAirport(1);
    land->DeleteAirport(7); // out of range: nothing
    ASSERT_EQ(land->Airports.size(), 2u);
    // Deleting airport 1 moved the new one from place 2 to place 1.
    EXPECT_EQ(land->Airports[1].Record.Name(), "New");
    land->SaveAirports();
    const TAirportFile saved = ParseAirports(ReadFile(dir + "/Land.apt"));
    ASSERT_EQ(saved.Records.size(), 2u);
    EXPECT_EQ(saved.Records[0].Name(), "Gamma");
    EXPECT_EQ(saved.Records[1].Name(), "New");
    // Twice the index 0, because the second airport moves to the front once the first is gone. An
    // empty list is still written, as an empty file.
    land->DeleteAirport(0);
    land->DeleteAirport(0);
    land->SaveAirports();
    EXPECT_TRUE(ReadFile(dir + "/Land.apt").empty());
}

TEST_F(LandscapeTest, GenericAirportFiles) {
    fixture::WriteFull(dir);
    const std::string program = dir + "/program";
    settings.ProgramFolder = program;
    const auto land = Open();
    // Without the generic folder every copy fails and says so.
    land->UseGenericAirportFiles(1);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].caption, "Warning");
    const std::string target = dir + "/Airports/Beta";
    EXPECT_EQ(messages.shown()[1].text,
              target + "G.x failed.\r\n" + target + "O.x failed.\r\n" + target + "S.x failed.");
    EXPECT_EQ(messages.shown()[1].caption, "Info");

    // Each file holds its own name as its text, so the content of a copy tells which generic file
    // it came from.
    for (const char* name :
         {"GenericG.x", "GenericGa.x", "GenericO.x", "GenericS.x", "GenericSa.x"})
        WriteText(program + "/GenericFiles/Airport/" + name, name);
    messages.clear();
    land->UseGenericAirportFiles(1); // asphalt
    EXPECT_EQ(messages.shown().at(1).text,
              target + "G.x OK.\r\n" + target + "O.x OK.\r\n" + target + "S.x OK.");
    const auto text = [](const std::string& p) {
        Bytes b = ReadFile(p);
        return std::string(b.begin(), b.end());
    };
    // An asphalt runway takes the files with an a at the end for G and S, while O is the same for
    // both surfaces. Airport 0 below is grass and takes GenericG.x.
    EXPECT_EQ(text(target + "G.x"), "GenericGa.x");
    EXPECT_EQ(text(target + "O.x"), "GenericO.x");
    EXPECT_EQ(text(target + "S.x"), "GenericSa.x");
    land->UseGenericAirportFiles(0); // grass
    EXPECT_EQ(text(dir + "/Airports/AlphaG.x"), "GenericG.x");

    // Cancel copies nothing.
    messages.clear();
    messages.queueAnswer(platform::Answer::Cancel);
    // Removed first, so that its absence afterwards shows that the cancelled call copied nothing.
    QFile::remove(QString::fromStdString(dir + "/Airports/AlphaS.x"));
    land->UseGenericAirportFiles(0);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_FALSE(Exists(dir + "/Airports/AlphaS.x"));
}

// An airport's models are found as the model loader finds a model: in the Airports folder and
// under the airport's name ignoring letter case, a .c3d before a .cx or .x of the same name.
TEST_F(LandscapeTest, AirportModelsAreFoundIgnoringLetterCase) {
    fixture::WriteTerrain(dir);
    Bytes apt;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const Bytes record = fixture::Airport(name, 1000, 2000, 450, 270, false);
        apt.insert(apt.end(), record.begin(), record.end());
    }
    WriteFile(dir + "/Land.apt", apt);
    // Each box has a height of its own, so BoundsMax.z tells which file a model was read from. The
    // folder and the names are spelt differently from the airport's name and from the usual
    // "Airports".
    WriteFile(dir + "/airports/ALPHAo.C3D", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    WriteFile(dir + "/airports/alphaG.c3d", fixture::BoxModel(0, 0, 0, 2, 2, 2));
    WriteFile(dir + "/airports/BetaO.c3d", fixture::BoxModel(0, 0, 0, 3, 3, 3));
    WriteText(dir + "/airports/BetaO.x", "not read: the .c3d comes first");
    // A file that is no model gives an empty model and no warning, the same result as having no
    // file at all.
    WriteText(dir + "/airports/GammaG.x", "not a model");
    const auto land = Open();
    ASSERT_EQ(land->Airports.size(), 3u);
    const struct {
        const TDX11File* model;
        float top; // 0: an empty model
    } cases[] = {
        {land->Airports[0].ModelO.get(), 1}, {land->Airports[0].ModelG.get(), 2},
        {land->Airports[1].ModelO.get(), 3}, {land->Airports[1].ModelG.get(), 0},
        {land->Airports[2].ModelO.get(), 0}, {land->Airports[2].ModelG.get(), 0},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        // The pointer is set even where nothing was found. An empty model, and not a null one,
        // stands for missing files.
        ASSERT_TRUE(cases[n].model) << n;
        EXPECT_EQ(cases[n].model->BoundsMax.z, cases[n].top) << n;
        EXPECT_EQ(cases[n].model->Vertices.empty(), cases[n].top == 0) << n;
    }
    EXPECT_TRUE(messages.shown().empty()) << AllWarnings();
}

TEST_F(LandscapeTest, UnsafeAirportNamesAreNeverJoinedIntoPaths) {
    fixture::WriteTerrain(dir);
    WriteFile(dir + "/Land.apt", fixture::Airport("../../evil", 1, 2, 3, 0, false));
    WriteFile(dir + "/evilO.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    settings.ProgramFolder = dir + "/program";
    WriteText(dir + "/program/GenericFiles/Airport/GenericG.x", "x");
    const auto land = Open();
    ASSERT_EQ(land->Airports.size(), 1u);
    // The airport stays in the list, but its model is null and not an empty model, as no path was
    // put together from its name.
    EXPECT_FALSE(land->Airports[0].ModelO);
    messages.clear();
    land->UseGenericAirportFiles(0);
    // The single message is the error. The question that comes before copying is not asked, since
    // there is nothing to go on to.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    // This is where the name would lead if it were joined to the Airports folder: two levels up
    // from there is the folder above the landscape.
    EXPECT_FALSE(Exists(temp.path().toStdString() + "/../evilG.x"));
}

TEST_F(LandscapeTest, SelectedObjectMeshFromTheLandscapeOrTheInstall) {
    fixture::WriteFull(dir);
    settings.InstallFolder = dir + "/install/";
    settings.ChosenLandscape = "Land";
    // The two models are in different places, one with the chosen landscape and one with the
    // objects of the install, and their sizes of 2 and 3 tell them apart.
    WriteFile(dir + "/install/Landscapes/Land/World/Objects/House.c3d",
              fixture::BoxModel(0, 0, 0, 2, 2, 2));
    WriteFile(dir + "/install/World/Objects/mast.c3d", fixture::BoxModel(0, 0, 0, 3, 3, 3));
    const auto land = Open();
    land->LoadSelectedObjectMesh(); // nothing selected
    EXPECT_FALSE(land->SelectedMesh);
    for (auto [index, size] : {std::pair{0, 2.0f}, {1, 3.0f}}) {
        // Points into the landscape's own list, so the list must not change while the object is
        // selected.
        land->SelectedObject = &(*land->Objects)[std::size_t(index)];
        land->LoadSelectedObjectMesh();
        ASSERT_TRUE(land->SelectedMesh) << index;
        EXPECT_EQ(land->SelectedMesh->BoundsMax.x, size);
    }
    land->SelectedObject = &(*land->Objects)[2]; // "Unknown": no model anywhere
    // The mesh of the object selected before must go. If it stayed, the mast would be shown for an
    // object that has no model.
    land->LoadSelectedObjectMesh();
    EXPECT_FALSE(land->SelectedMesh);
}

TEST_F(LandscapeTest, PatchRectangles) {
    fixture::WriteTerrain(dir);
    settings.ViewWidth = 820;
    settings.ViewHeight = 1093;
    const auto land = Open();
    // View centre (2, 1) at zoom 1/6: patch (2, 1) ends at H / 2, one patch is 182.17 pixels.
    const TPatchRect r = land->PatchRect(2, 1);
    // Half the view height is 1093 / 2 = 546.5, and both the right and the bottom edge come out as
    // 546, so the horizontal place follows the height too: half the width would be 410. One patch
    // is 1093 / 6 = 182.17 pixels, which puts the left and top edges at 546.5 - 182.17 = 364.33,
    // given as 364.
    EXPECT_EQ(r.Right, 546);
    EXPECT_EQ(r.Bottom, 546);
    EXPECT_EQ(r.Left, 364);
    EXPECT_EQ(r.Top, 364);
    // Patch (1, 1) begins where (2, 1) ends: patch numbers grow towards the left of the view. The
    // tolerance of one pixel allows for the rounding of each edge.
    EXPECT_NEAR(land->PatchRect(1, 1).Left, 546, 1);
}

} // namespace
