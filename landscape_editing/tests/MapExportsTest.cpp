// The flight-planner map, the thermal map and the forest tiles.
#include "ExchangeFixture.h"
#include "engine/KxChecksum.h"
#include "landscape_editing/core/HashLists.h"
#include "platform/image/ProcessorExtras.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace fixture;
using platform::image::Bitmap24;

namespace {

constexpr std::uint32_t kMapWhite = 0xFFFFFF, kMapBlack = 0;

TEST_F(ExchangeTest, MapDrawsEachPatchTextureInItsMirroredCellOverAFramedWhitePicture) {
    WriteFull(dir);
    const auto land = Open();
    ASSERT_TRUE(land->ExportMap());
    const Bytes file = Read("Land.bmp");
    EXPECT_EQ(file.size(), 54u + 772u * kHeight); // 24-bit rows of 771 bytes, padded to 772
    const Bitmap24 map = Picture("Land.bmp");
    ASSERT_EQ(map.width, kWidth);
    ASSERT_EQ(map.height, kHeight);
    struct Probe {
        int x, y;
        std::uint32_t rgb;
        const char* what;
    } probes[] = {
        {200, 150, 0x102030, "patch (0, 0): bottom right"},
        {130, 0, 0x405060, "patch (1, 2), two-digit texture, drawn over the top frame"},
        {100, 150, 0x708090, "patch (2, 0)"},
        {10, 100, kMapWhite, "patch (3, 1) without texture"},
        {0, 100, kMapBlack, "the frame where no texture is drawn"},
        {256, 150, kMapBlack, "the last column lies beyond the patches: frame"},
        {200, 192, kMapBlack, "the last row likewise"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Rgb(map, p.x, p.y), p.rgb) << p.what;
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting landscape map"});
    EXPECT_EQ(progress.percents(), (std::vector<int>{0, 33, 67, 100}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Landscape map saved to " + dir + "/Land.bmp");
    EXPECT_EQ(messages.shown()[0].caption, "Info");
}

// An export that cannot write its file tells which and why, and does not say it is done.
TEST_F(ExchangeTest, ExportThatCannotWriteItsFileSaysWhy) {
    const struct {
        const char* file;
        bool (TLandscape::*run)();
    } exports[] = {{"Land.bmp", &TLandscape::ExportMap},
                   {"Land.tha", &TLandscape::ExportTHA},
                   {"Land.fha", &TLandscape::ExportFHA},
                   {"Land.oha", &TLandscape::ExportOHA}};
    WriteFull(dir);
    const auto land = Open();
    for (const auto& e : exports) {
        SCOPED_TRACE(e.file);
        messages.clear();
        QDir().mkpath(QString::fromStdString(dir + "/" + e.file + "/blocked"));
        EXPECT_FALSE(((*land).*e.run)());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Cannot write \"" + dir + "/" + e.file + "\". " + std::strerror(EISDIR));
        EXPECT_EQ(messages.shown()[0].caption, "Error");
    }
}

// Ground at 0 for x < 30 and at 1000 beyond, with a peak and a hollow far from the step and
// from each other; the albedo's blue byte is the picture column.
struct ThermalTest : ExchangeTest {
    static constexpr int W = 100, H = 80;
    static std::uint16_t Ground(int i, int j) {
        if (i < 30)
            return 0;
        if (i == 55 && j == 20)
            return 1300;
        if (i == 55 && j == 60)
            return 700;
        return 1000;
    }
    void Write() {
        WriteFile(dir + "/Land.trn", TrnFile(W, H, 30, Ground));
        WriteFile(dir + "/Working/ThermalMap/Albedo.bmp",
                  BmpFile(W, H, [](int x, int) { return std::uint32_t(x); }));
    }
};

TEST_F(ThermalTest, ThreeBytesAPointAndThePictureOfThem) {
    Write();
    const auto land = Open();
    ASSERT_TRUE(land->ExportThermalMap());
    const Bytes tm3 = Read("Land.tm3");
    ASSERT_EQ(tm3.size(), std::size_t(W) * H * 3);
    const auto point = [&](int x, int y) { return &tm3[(std::size_t(y) * W + x) * 3]; };
    struct Probe {
        int x, y;
        int roughness; // -1: not checked
        char relative; // '=': 127 (level), '>': above, '<': below
        const char* what;
    } probes[] = {
        {5, 40, 0, '=', "level ground at 0"},
        {85, 40, -1, '=', "level ground at 1000"},
        {55, 20, -1, '>', "peak"},
        {55, 60, -1, '<', "hollow"},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* b = point(p.x, p.y);
        EXPECT_EQ(b[0], W - 1 - p.x) << p.what; // albedo: blue of the mirrored pixel
        if (p.roughness >= 0) {
            EXPECT_EQ(b[1], p.roughness) << p.what;
        }
        const int relative = b[2];
        EXPECT_EQ(relative > 127 ? '>' : relative < 127 ? '<' : '=', p.relative) << p.what;
    }
    // The step between the two levels is rough.
    EXPECT_GT(point(30, 40)[1], 100);

    // The picture and the document's albedo map hold the same bytes, mirrored.
    const Bitmap24 picture = Picture("Working/ThermalMap/ThermalMap.bmp");
    ASSERT_EQ(picture.width, W);
    for (auto [x, y] : {std::pair{5, 40}, {55, 20}, {55, 60}, {30, 40}}) {
        const std::uint8_t* p = picture.pixel(W - 1 - x, H - 1 - y);
        EXPECT_EQ(p[0], point(x, y)[0]);
        EXPECT_EQ(p[1], point(x, y)[1]);
        EXPECT_EQ(p[2], point(x, y)[2]);
        EXPECT_EQ(std::memcmp(land->AlbedoMap.Pixel(W - 1 - x, H - 1 - y).data(), p, 3), 0);
    }
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting thermal map"});
    EXPECT_EQ(progress.percents().size(), std::size_t(H));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Thermal map saved to " + dir + "/Land.tm3"});
}

TEST_F(ThermalTest, LevelGroundIsSmoothAtEveryHeight) {
    // Single-precision sums make level ground high up rough, and can give a variance a little
    // below 0, whose root is not a number.
    for (std::uint16_t level :
         {std::uint16_t(0), std::uint16_t(1000), std::uint16_t(33333), std::uint16_t(65535)}) {
        WriteFile(dir + "/Land.trn", TrnFile(40, 40, 30, [&](int, int) { return level; }));
        const auto land = Open();
        for (auto [x, y] : {std::pair{20, 20}, {0, 0}, {39, 5}}) {
            const float r = land->SlopeTerm(x, y, 2, 8);
            EXPECT_EQ(r, 0) << level << " at " << x << ", " << y;
            EXPECT_EQ(land->HeightTerm(x, y, 2, 8), 0);
        }
    }
}

TEST_F(ThermalTest, RoughnessJustAboveAHalfRoundsUp) {
    // Point (0, 0) of a 3 x 3 grid sees (0, 0), (2, 0), (0, 2) and (2, 2) at step 2: heights 0,
    // 0, 140 and 140 have a standard deviation of 70, and 0.01 x 70 x 255 is 178.50000000000003
    // in double precision, 178.5 (rounded to even: 178) in single precision.
    WriteFile(dir + "/Land.trn",
              TrnFile(3, 3, 30, [](int, int j) { return std::uint16_t(j == 2 ? 140 : 0); }));
    WriteFile(dir + "/Working/ThermalMap/Albedo.bmp", BmpFile(3, 3, [](int, int) { return 0u; }));
    const auto land = Open();
    EXPECT_EQ(land->SlopeTerm(0, 0, 2, 8), 70.0f);
    ASSERT_TRUE(land->ExportThermalMap());
    EXPECT_EQ(Read("Land.tm3").at(1), 179);
}

TEST_F(ThermalTest, RefusedWithoutAGridSizedAlbedoMapAndFailuresAreNotSuccesses) {
    WriteFile(dir + "/Land.trn", TrnFile(W, H, 30, Ground));
    const auto land = Open(); // no albedo bitmap, no .tm3
    EXPECT_FALSE(land->ExportThermalMap());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Thermal map not loaded."});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_FALSE(Exists("Land.tm3"));

    // A picture where the thermal folder should be: the error only, no success message.
    Write();
    const auto withAlbedo = Open();
    QDir(QString::fromStdString(dir + "/Working/ThermalMap")).removeRecursively();
    WriteText(dir + "/Working/ThermalMap", "a file, not a folder");
    EXPECT_FALSE(withAlbedo->ExportThermalMap());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_NE(messages.shown()[0].text.find("ThermalMap"), std::string::npos);
}

// The .tm3 the export writes is the albedo map of the next opening: read a few rows at a time,
// several pieces of them at once, every point lands in its mirrored pixel. Rows are 2903 points
// wide, so a piece holds 30 rows of three bytes a point or 90 of one; a file cut short is black
// where it ends, whether that is inside a point, a row or a piece, or at a piece's end. The
// progress steps through the rows read, once a percent, and reaches the last row of a whole
// file. Byte shuffles or none, the map is the same.
TEST_F(ExchangeTest, AlbedoMapOfTheNextOpeningIsTheExportedThermalMap) {
    constexpr int W = 2903, H = 100;
    constexpr std::size_t kPoints = std::size_t(W) * H;
    const auto blue = [](int x, int y) { return std::uint8_t(x * 7 + y * 13 + x / 256); };
    WriteFile(dir + "/Land.trn", TrnFile(W, H, 30, [](int i, int) { return i % 7 * 100; }));
    Bitmap24 albedo(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            albedo.pixel(x, y)[0] = blue(x, y);
    QDir().mkpath(QString::fromStdString(dir + "/Working/ThermalMap"));
    ASSERT_TRUE(platform::image::saveBmp24File(dir + "/Working/ThermalMap/Albedo.bmp", albedo));
    ASSERT_TRUE(Open()->ExportThermalMap());
    QFile::remove(QString::fromStdString(dir + "/Working/ThermalMap/Albedo.bmp"));
    const Bytes exported = Read("Land.tm3");
    ASSERT_EQ(exported.size(), 3 * kPoints);
    Bytes oneByte(kPoints);
    for (std::size_t n = 0; n < kPoints; ++n)
        oneByte[n] = exported[3 * n];

    const struct {
        const Bytes& file;
        std::size_t size, stride;
        bool extras;
    } cases[] = {
        {exported, 3 * kPoints, 3, true},
        {exported, 3 * kPoints, 3, false},
        {oneByte, kPoints, 1, true},
        {oneByte, kPoints, 1, false},
        {oneByte, kPoints - 1, 1, true},
        {oneByte, 90 * W, 1, true},      // at the end of the first piece
        {oneByte, 90 * W + 17, 1, true}, // inside a row of the second piece
        {oneByte, 5 * W + 3, 1, false},  // inside the first piece
        {oneByte, 0, 1, true},
        {exported, 3 * kPoints - 1, 1, true}, // a cut three-byte file reads a byte a point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, extras " << c.extras);
        WriteFile(dir + "/Land.tm3",
                  Bytes(c.file.begin(), c.file.begin() + std::ptrdiff_t(c.size)));
        platform::image::allowProcessorExtras(c.extras);
        platform::RecordingProgress steps;
        const TLandscape land(dir + "/Land", settings,
                              TLandscapeServices{&messages, &steps, nullptr, nullptr, nullptr});
        platform::image::allowProcessorExtras(true);
        ASSERT_EQ(land.AlbedoMap.width, W);
        ASSERT_EQ(land.AlbedoMap.height, H);
        std::size_t wrong = 0;
        for (std::size_t n = 0; n < kPoints; ++n) {
            const std::uint8_t expected =
                n * c.stride < c.size ? c.file[n * c.stride] : std::uint8_t(0);
            const auto p = land.AlbedoMap.Pixel(W - 1 - int(n % W), H - 1 - int(n / W));
            wrong += p[0] != expected || p[1] != expected || p[2] != expected;
        }
        EXPECT_EQ(wrong, 0u);
        // The rows read: every row of a whole file, up to the row the file ends in otherwise.
        const std::size_t lastRow =
            std::min<std::size_t>(H - 1, c.size / c.stride / std::size_t(W));
        std::vector<int> percents;
        long long last = -1;
        for (const auto& e : steps.events())
            if (e.call == platform::RecordingProgress::Call::Step && e.maximum == H - 1) {
                percents.push_back(platform::progressPercent(e.position, e.maximum));
                last = e.position;
            }
        ASSERT_FALSE(percents.empty());
        EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<>()) ==
                    percents.end());
        EXPECT_EQ(percents.front(), 0);
        EXPECT_LE(last, (long long)lastRow);
        EXPECT_GT(last + 2, (long long)lastRow); // within one percent of it
        if (c.size == c.file.size()) {
            EXPECT_EQ(last, H - 1);
        }
    }
}

// Layers: s of (1, 0) all forest and b of (3, 2) forest in its top-left quadrant (the fixture);
// b of (2, 1) under its two-digit name with one forest pixel; an s of (0, 2) too small, an s of
// (3, 0) in 1 bit and a b of (1, 1) cut short (its s has one forest pixel) cannot be used: they
// are reported, and their patches keep the tiles they have.
TEST_F(ExchangeTest, ForestTilesFromTheLayersAndTheirHashList) {
    WriteFull(dir);
    Bitmap24 one(512, 512);
    one.pixel(511, 511)[1] = 1;
    ASSERT_TRUE(platform::image::saveBmp24File(dir + "/Working/ForestMaps/b0201.bmp", one));
    ASSERT_TRUE(platform::image::saveBmp24File(dir + "/Working/ForestMaps/s001001.bmp", one));
    const std::vector<std::uint8_t> whole = platform::image::writeBmp24(one);
    WriteFile(dir + "/Working/ForestMaps/b001001.bmp", Bytes(whole.begin(), whole.begin() + 5000));
    WriteFile(dir + "/Working/ForestMaps/s000002.bmp",
              BmpFile(256, 256, [](int, int) { return 0xFFFFFFu; }));
    platform::image::Bitmap1 mono(512, 512);
    std::fill(mono.bits.begin(), mono.bits.end(), 1);
    ASSERT_TRUE(platform::image::saveBmp1File(dir + "/Working/ForestMaps/s003000.bmp", mono));
    // Patches without a usable layer keep the tile they have; (0, 0) has none.
    const Bytes kept(1000, 3);
    WriteFile(dir + "/ForestMaps/000002.for", kept);
    WriteFile(dir + "/ForestMaps/0202.for", kept);
    WriteFile(dir + "/ForestMaps/001001.for", kept);

    const auto land = Open();
    EXPECT_FALSE(land->ExportForestMaps());
    const auto tile = [&](int x, int y) { return Read("ForestMaps/" + PatchKey(x, y) + ".for"); };
    const Bytes zeros(262144, 0);
    EXPECT_EQ(tile(1, 0), Bytes(262144, 1));
    Bytes quadrant = zeros; // pixel (x, y) is byte (511 - x) * 512 + 511 - y
    for (int i = 256; i < 512; ++i)
        for (int j = 256; j < 512; ++j)
            quadrant[std::size_t(i) * 512 + std::size_t(j)] = 2;
    EXPECT_EQ(tile(3, 2), quadrant);
    Bytes corner = zeros;
    corner[0] = 2;
    EXPECT_EQ(tile(2, 1), corner);
    EXPECT_EQ(tile(0, 0), zeros);
    EXPECT_EQ(tile(3, 0), zeros);
    EXPECT_EQ(tile(0, 2), kept);
    EXPECT_EQ(tile(1, 1), kept);
    EXPECT_EQ(Read("ForestMaps/0202.for"), kept);
    EXPECT_FALSE(Exists("ForestMaps/002002.for"));
    const std::string layers = dir + "/Working/ForestMaps/";
    EXPECT_EQ(
        messages.texts(),
        (std::vector<std::string>{"These forest layers could not be read into their tiles:\r\n" +
                                      layers + "s000002.bmp: 256 x 256 pixels, not 512 x 512\r\n" +
                                      layers + "b001001.bmp: BMP pixel data is cut short\r\n" +
                                      layers + "s003000.bmp: a 1-bit bitmap, not a 24-bit one",
                                  "Forest maps saved to " + dir + "/ForestMaps"}));
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(messages.shown()[1].caption, "");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting forest maps"});

    // The list is the one the hash-list export writes from the same tiles.
    const Bytes fromExport = Read("Land.fha");
    ASSERT_TRUE(land->ExportFHA());
    EXPECT_EQ(Read("Land.fha"), fromExport);
    const std::string text(fromExport.begin(), fromExport.end());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    const std::string first =
        "000000 " + std::to_string(TileChecksum(zeros.data(), zeros.size(), 0)) + "\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
}

} // namespace
