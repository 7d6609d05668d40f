// Terragen terrain files, height pictures, tile-size picture imports, field map tiles and the
// raw height map.
#include "ExchangeFixture.h"

#include <QDir>
#include <cstring>

using namespace fixture;
using platform::image::Bitmap24;

namespace {

constexpr std::size_t kTerSize = 48 + 257 * 257 * 2;

// The fixture grid is 257 x 193: two tiles across (the second holds only column 256) and one
// up, whose rows from 193 on lie outside the grid.
TEST_F(ExchangeTest, TerragenTilesHoldTheirChunksAndMirroredRows) {
    WriteTerrain(dir);
    const auto land = Open();
    ASSERT_TRUE(land->ExportTerragenTiles());
    EXPECT_FALSE(Exists("Working/Terragen/Tiles/000001.ter"));
    const Bytes first = Read("Working/Terragen/Tiles/000000.ter");
    const Bytes last = Read("Working/Terragen/Tiles/001000.ter");
    ASSERT_EQ(first.size(), kTerSize);
    ASSERT_EQ(last.size(), kTerSize);
    // The chunks a reader of the standard looks for, in order.
    EXPECT_EQ(std::string(first.begin(), first.begin() + 20), "TERRAGENTERRAIN SIZE");
    EXPECT_EQ(At<std::uint16_t>(first, 20), 256);
    EXPECT_EQ(At<std::uint16_t>(first, 22), 256);
    EXPECT_EQ(std::string(first.begin() + 24, first.begin() + 28), "SCAL");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(At<float>(first, 28 + 4 * k), kResolution);
    EXPECT_EQ(std::string(first.begin() + 40, first.begin() + 44), "ALTW");
    EXPECT_EQ(At<std::int16_t>(first, 44), 728);
    EXPECT_EQ(At<std::int16_t>(first, 46), 0);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 48, last.begin()));

    // Row r holds y = r; within it, column c holds x = 256 - c of its tile.
    const auto height = [](const Bytes& ter, int c, int r) {
        return At<std::uint16_t>(ter, 48 + 2 * (std::size_t(r) * 257 + std::size_t(c)));
    };
    EXPECT_EQ(height(first, 256, 0), GridHeight(0, 0));
    EXPECT_EQ(height(first, 0, 0), GridHeight(256, 0));
    EXPECT_EQ(height(first, 251, 7), GridHeight(5, 7));
    EXPECT_EQ(height(first, 10, 192), GridHeight(246, 192));
    EXPECT_EQ(height(first, 10, 193), 0);
    EXPECT_EQ(height(last, 256, 100), GridHeight(256, 100)); // x = 256, the grid's last column
    EXPECT_EQ(height(last, 255, 100), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Terragen tiles saved to " + dir +
                                                         "/Working/Terragen/Tiles directory"});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting Terragen tiles"});
    EXPECT_EQ(progress.percents(), (std::vector<int>{0, 100}));
}

TEST_F(ExchangeTest, HeightPicturesFromTheTilesClampedAndBlackWhereNoTileIs) {
    WriteFull(dir); // tiles (1, 1) and (3, 2)
    // Tile (0, 0) rises above the grid's highest point.
    WriteFile(dir + "/HeightMaps/h000000.tr3", TileFile([](int, int) { return 65535; }));
    const auto land = Open();
    ASSERT_TRUE(land->ExportHeightmapTextures());
    const Bitmap24 picture = Picture("Working/Textures/th000000.bmp");
    ASSERT_EQ(picture.width, 768);
    ASSERT_EQ(picture.height, 768);
    EXPECT_EQ(Picture("Working/Textures/th001000.bmp").width, 768);
    // Sample (a, b) is pixel (767 - a, 767 - b); a = 192 i + s for patch column i.
    const auto grey = [&](int a, int b) { return picture.pixel(767 - a, 767 - b)[0]; };
    const int maxHeight = land->MaxHeight;
    EXPECT_EQ(grey(192 + 10, 192 + 20),
              (TileSample(1, 1, 10, 20) * 255 + maxHeight / 2) / maxHeight);
    // Samples above the highest grid point are white, not wrapped to 8 bits.
    ASSERT_GT(TileSample(3, 2, 3, 4), maxHeight);
    EXPECT_EQ(grey(576 + 3, 384 + 4), 255);
    EXPECT_EQ(grey(5, 5), 255);
    EXPECT_EQ(grey(400, 10), 0);  // patch (2, 0) has no tile
    EXPECT_EQ(grey(700, 700), 0); // patch (3, 3) lies outside the grid
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Captions(),
              std::vector<std::string>{
                  "Exporting terragen size heightmap textures to Working\\Textures folder"});
    EXPECT_EQ(land->HeightmapScratch.size(), 769u * 769u);

    // A tile cut short is refused, naming it.
    WriteFile(dir + "/HeightMaps/h001001.tr3", Bytes(1000, 0));
    EXPECT_FALSE(land->ExportHeightmapTextures());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("h001001.tr3"), std::string::npos);
}

// A picture whose pixel (x, y) has red x and green y.
Bytes Positions(int w, int h) {
    return BmpFile(w, h,
                   [](int x, int y) { return std::uint32_t(x) << 16 | std::uint32_t(y) << 8; });
}

TEST_F(ExchangeTest, TileSizeTexturesAreCutIntoPatchPictures) {
    WriteTerrain(dir);
    WriteFile(dir + "/Working/Terragen/Textures/000000.bmp", Positions(64, 64));
    // Tile (1, 0) under its two-digit name, lower than wide: what it lacks is black.
    WriteFile(dir + "/Working/Terragen/Textures/0100.bmp", Positions(64, 40));
    settings.DrawTextures = false;
    const auto land = Open();
    ASSERT_TRUE(land->ImportTileTextures());
    struct Probe {
        const char* file;
        std::uint32_t topLeft;
    } probes[] = {
        {"t000000.bmp", 48u << 16 | 48u << 8}, // piece (0, 0): the bottom-right square
        {"t001002.bmp", 32u << 16 | 16u << 8}, // piece (1, 2)
        {"t003003.bmp", 0},                    // piece (3, 3): the top-left square
        {"t004000.bmp", 0},                    // rows 48 to 63 of a 40-row picture
        {"t004003.bmp", 48u << 16},
    };
    for (const Probe& p : probes) {
        const Bitmap24 piece = Picture(std::string("Working/Textures/") + p.file);
        ASSERT_EQ(piece.width, 16) << p.file;
        EXPECT_EQ(Rgb(piece, 0, 0), p.topLeft) << p.file;
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Textures imported and saved to " + dir +
                                                         "/Working/Textures directory"});
    // The texture cache is reloaded after the message.
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Importing terragen size textures", "Loading textures"}));

    QDir(QString::fromStdString(dir + "/Working/Terragen")).removeRecursively();
    messages.clear();
    progress = platform::RecordingProgress();
    EXPECT_FALSE(land->ImportTileTextures());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No textures found in " + dir +
                                                         "/Working/Terragen/Textures directory"});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Importing terragen size textures"});
}

TEST_F(ExchangeTest, TileSizeForestMapsReplaceLayersAndTheirReducedCopies) {
    WriteTerrain(dir);
    WriteFile(dir + "/Working/Terragen/ForestMaps/s000000.bmp", Positions(64, 64));
    WriteFile(dir + "/Working/Terragen/ForestMaps/b0000.bmp",
              BmpFile(64, 64, [](int, int) { return 0x0000FFu; }));
    // A reduced copy of the old layer, which the low-resolution map would take first.
    WriteFile(dir + "/Working/ForestMaps/Small/s000000.bmp",
              BmpFile(16, 16, [](int, int) { return 0xFF0000u; }));
    WriteFile(dir + "/Working/ForestMaps/s000000.bmp",
              BmpFile(512, 512, [](int, int) { return 0xFF0000u; }));
    settings.DrawLowResForestMap = true;
    const auto land = Open();
    land->Zoom = 1;
    land->LoadPatchForest(0.5, 0.5);
    ASSERT_TRUE(land->ImportTileForestMaps());

    const Bitmap24 s = Picture("Working/ForestMaps/s000000.bmp");
    ASSERT_EQ(s.width, 16);
    EXPECT_EQ(Rgb(s, 0, 0), 48u << 16 | 48u << 8);
    EXPECT_EQ(Rgb(Picture("Working/ForestMaps/b003003.bmp"), 5, 5), 0x0000FFu);
    // The low-resolution map shows the new layer, and the loaded layer is read again.
    ASSERT_TRUE(land->LowResForestS);
    EXPECT_EQ(Rgb(*land->LowResForestS, 192, 128), 48u << 16 | 48u << 8);
    EXPECT_FALSE(land->Forests[land->PatchIndex(0, 0)].Loaded);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Forest maps imported and saved to " +
                                                         dir + "/Working/ForestMaps directory"});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Importing terragen size forest textures",
                                                    "Loading forest textures"}));
}

TEST_F(ExchangeTest, FieldMapIsCutFromTheBottomRightIntoBlackAndWhitePieces) {
    WriteTerrain(dir);
    // Twice the grid: 514 x 386 pixels, a checkerboard of 8-pixel squares in two colours.
    platform::image::Bitmap1 field(514, 386);
    field.palette[0] = 0x204060;
    field.palette[1] = 0xE0F0D0;
    for (int y = 0; y < 386; ++y)
        for (int x = 0; x < 514; ++x)
            field.at(x, y) = std::uint8_t((x / 8 + y / 8) % 2);
    QDir().mkpath(QString::fromStdString(dir + "/Working/FieldMaps"));
    ASSERT_TRUE(platform::image::saveBmp1File(dir + "/Working/FieldMaps/FieldMap.bmp", field));
    const auto land = Open();
    ASSERT_TRUE(land->ExportFieldMapTiles());
    const auto expected = [&](int x, int y) {
        return x < 0 || y < 0 ? 0u : field.at(x, y) ? 0xFFFFFFu : 0u;
    };
    // Piece (c, r) is columns 514 - 512 (c + 1) on and rows 386 - 512 (r + 1) on.
    for (auto [name, left, top] :
         {std::tuple{"000000", 2, -126}, std::tuple{"001000", -510, -126}}) {
        const Bitmap24 piece = Picture(std::string("Working/Terragen/FieldMaps/") + name + ".bmp");
        ASSERT_EQ(piece.width, 512);
        ASSERT_EQ(piece.height, 512);
        for (auto [x, y] :
             {std::pair{0, 0}, {0, 126}, {9, 130}, {511, 511}, {509, 300}, {510, 300}})
            EXPECT_EQ(Rgb(piece, x, y), expected(left + x, top + y))
                << name << " " << x << "," << y;
    }
    EXPECT_FALSE(Exists("Working/Terragen/FieldMaps/000001.bmp"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Field maps saved to " + dir +
                                                         "/Working/Terragen/FieldMaps directory"});

    // The only input checks: the picture is there and twice the grid.
    const std::string shown = dir + "/Working/FieldMaps/FieldMap.bmp";
    QDir(QString::fromStdString(dir + "/Working/Terragen")).removeRecursively();
    WriteFile(shown, BmpFile(514, 384, [](int, int) { return 0u; }));
    messages.clear();
    EXPECT_FALSE(land->ExportFieldMapTiles());
    QFile::remove(QString::fromStdString(shown));
    EXPECT_FALSE(land->ExportFieldMapTiles());
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "Field map bitmap " + shown +
                      " should be 2x bigger than the dimensions of the terrain grid",
                  "Field map bitmap " + shown + " not found"}));
    EXPECT_FALSE(Exists("Working/Terragen/FieldMaps"));
}

TEST_F(ExchangeTest, RawHeightMapFromTheTopLeftScaledToTheHighestPoint) {
    WriteTerrain(dir);
    const auto land = Open();
    ASSERT_TRUE(land->ExportRaw());
    const Bytes raw = Read("Working/Terragen/TerrainHeightMap.raw");
    ASSERT_EQ(raw.size(), std::size_t(kWidth) * kHeight * 2);
    const auto value = [&](int x, int y) {
        return At<std::uint16_t>(raw,
                                 2 * (std::size_t(kHeight - 1 - y) * kWidth + (kWidth - 1 - x)));
    };
    const double f = float(65534.0 / GridHeight(256, 192)); // a Single
    EXPECT_EQ(value(256, 192), 65534);
    EXPECT_EQ(value(0, 0), 0);
    EXPECT_EQ(value(10, 20), std::uint16_t(std::nearbyint(GridHeight(10, 20) * f)));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "Terrain saved to " + dir +
                                    "/Working/Terragen/TerrainHeightMap.raw\n\rRaw width: 257\n\r"
                                    "Raw height: 193"});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting terrain to RAW format"});

    struct Case {
        const char* what;
        std::uint16_t highest, point, expected;
    } cases[] = {
        // The factor 655.34 as a Single is 655.3400269: 75 times it is 49150.502, not the half
        // that 655.34 in double gives (rounded to even, 49150).
        {"the factor is a Single", 100, 75, 49151},
        // 33 x float(65534 / 132) is 16383.49997; rounded to a Single on the way it would be
        // the half 16383.5 (and 16384 after rounding), as the double factor gives.
        {"the product is exact", 132, 33, 16383},
        {"a level grid at 0 stays 0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        WriteFile(dir + "/Land.trn", TrnFile(4, 3, 30, [&](int i, int j) {
                      return i == 0 && j == 0 ? c.highest : c.point;
                  }));
        ASSERT_TRUE(Open()->ExportRaw()) << c.what;
        const Bytes small = Read("Working/Terragen/TerrainHeightMap.raw");
        ASSERT_EQ(small.size(), 24u);
        EXPECT_EQ(At<std::uint16_t>(small, 0), c.expected) << c.what;             // point (3, 2)
        EXPECT_EQ(At<std::uint16_t>(small, 22), c.highest ? 65534 : 0) << c.what; // (0, 0)
    }
}

} // namespace
