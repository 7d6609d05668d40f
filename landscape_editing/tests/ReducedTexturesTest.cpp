// The reduced copies a first opening makes of the full-size textures: made on worker threads,
// taken in patch order, the same whatever the number of threads, and shown on the map.
#include "GuiApplication.h"
#include "LandscapeFixture.h"
#include "Recorders.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace platform::image;

namespace {

// A full-size texture: its first level of width x height, then its mipmaps, as a converter
// writes them.
Bytes Texture(DdsFormat format, int width, int height, std::uint8_t seed) {
    DdsImage dds;
    dds.format = format;
    dds.faces.emplace_back();
    for (int level = 0; width >> level > 0 && height >> level > 0; ++level) {
        RgbaImage image(width >> level, height >> level);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = std::uint8_t(seed + 100 * std::sin(x * 0.05) + 60);
                p[1] = std::uint8_t(x * 3 + y * 5 + seed);
                p[2] = std::uint8_t((x / 5) ^ (y / 3) ^ seed);
                p[3] = 255;
            }
        dds.faces[0].push_back(std::move(image));
    }
    const auto bytes = writeDds(dds, {1, true});
    return bytes ? *bytes.value : Bytes();
}

struct ReducedTexturesTest : ::testing::Test {
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString();
    TObjectCatalogue catalogue;
    TLandscapeSettings settings;
    ScriptedAirportDialog dialog;

    ReducedTexturesTest() {
        settings.ViewWidth = 400;
        settings.ViewHeight = 300;
        fixture::WriteTerrain(dir);
    }

    struct Opening {
        std::unique_ptr<TLandscape> land;
        std::vector<std::string> warnings;
        std::vector<long long> steps;
        std::map<std::string, Bytes> copies;
    };
    Opening Open(unsigned threads) {
        platform::RecordingMessages messages;
        platform::RecordingProgress progress;
        TLandscapeServices services{&messages, &progress, &catalogue, &dialog, nullptr};
        services.Threads = threads;
        Opening o;
        o.land = std::make_unique<TLandscape>(dir + "/Land", settings, services);
        o.land->Services = {};
        for (const auto& m : messages.shown())
            o.warnings.push_back(m.text);
        for (const auto& e : progress.events())
            if (e.call == platform::RecordingProgress::Call::Step)
                o.steps.push_back(e.position);
        const QDir small(QString::fromStdString(dir + "/Working/Textures/Small"));
        for (const QString& name : small.entryList(QDir::Files))
            o.copies[name.toStdString()] = ReadFile(small.filePath(name).toStdString());
        return o;
    }
};

// Every patch of the 4 x 3 landscape has a texture of its own: block-compressed ones reduced by
// whole and broken factors, uncompressed ones, one already small, three that do not read.
// Whatever the number of threads, the same copies are written, the patches hold the same
// pictures, and the warnings and progress steps come in patch order.
TEST_F(ReducedTexturesTest, TheSameCopiesOnOneThreadAsOnMany) {
    const struct {
        int px, py;
        Bytes file;
    } textures[] = {
        {0, 0, Texture(DdsFormat::Bc1, 512, 512, 10)},
        {0, 1, Bytes(300, 7)},
        {0, 2, Texture(DdsFormat::Bc1, 200, 200, 20)},
        {1, 0, Texture(DdsFormat::Bc3, 256, 256, 30)},
        {1, 1, Texture(DdsFormat::Rgba32, 160, 96, 40)},
        {1, 2, Bytes(10, 1)},
        {2, 0, Texture(DdsFormat::Bc1, 128, 128, 50)},
        {2, 1, Texture(DdsFormat::Bc1, 1024, 1024, 60)},
        {2, 2, Texture(DdsFormat::Bc1, 256, 512, 70)},
        {3, 0, Bytes()},
        {3, 1, Texture(DdsFormat::Rgb24, 300, 300, 80)},
        {3, 2, Texture(DdsFormat::Bc1, 256, 256, 90)},
    };
    for (const auto& t : textures)
        WriteFile(dir + "/Textures/" + PatchFileName("t", t.px, t.py, 3, ".dds"), t.file);

    const Opening one = Open(1);
    QDir(QString::fromStdString(dir + "/Working")).removeRecursively();
    const Opening many = Open(5);

    EXPECT_EQ(one.copies.size(), 8u); // all but the three that do not read and the small one
    EXPECT_TRUE(one.copies == many.copies);
    ASSERT_EQ(one.land->PatchTextures.size(), many.land->PatchTextures.size());
    for (std::size_t i = 0; i < one.land->PatchTextures.size(); ++i) {
        const TPatchTexture& a = one.land->PatchTextures[i];
        const TPatchTexture& b = many.land->PatchTextures[i];
        EXPECT_EQ(a.Packed.format, b.Packed.format) << i;
        EXPECT_TRUE(a.Packed.level.bytes == b.Packed.level.bytes) << i;
        EXPECT_EQ(a.LoadFailed, b.LoadFailed) << i;
        EXPECT_EQ(a.Width(), a.Empty() ? 0 : 128) << i;
    }
    EXPECT_TRUE(one.land->PatchTextures[one.land->PatchIndex(0, 1)].LoadFailed);
    EXPECT_EQ(one.steps, (std::vector<long long>{0, 1, 2, 3}));
    EXPECT_EQ(many.steps, one.steps);
    // The opening's warnings come together, one a texture that does not read, in patch order.
    ASSERT_EQ(one.warnings.size(), 1u);
    EXPECT_EQ(many.warnings, one.warnings);
    std::size_t at = 0;
    for (const char* name : {"t000001.dds", "t001002.dds", "t003000.dds"}) {
        const std::size_t found = one.warnings[0].find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " after " << at << ": " << one.warnings[0];
        EXPECT_EQ(one.warnings[0].find(name, found + 1), std::string::npos) << name << " twice";
        at = found + 1;
    }
}

// The copy is the first level reduced to the map's size with the bilinear filter, written as
// its texture's format; the map shows the copy's pixels.
TEST_F(ReducedTexturesTest, CopiesAreTheBilinearReductionAndTheMapShowsThem) {
    const Bytes full = Texture(DdsFormat::Bc1, 1024, 1024, 5);
    WriteFile(dir + "/Textures/t001001.dds", full);
    const std::uint8_t colour[3] = {0xC0, 0x80, 0x20};
    DdsImage flat{DdsFormat::Bc1, {}, 0, false, {{RgbaImage(256, 256)}}};
    for (std::size_t i = 0; i < flat.faces[0][0].rgba.size(); i += 4)
        std::copy(colour, colour + 3, &flat.faces[0][0].rgba[i]),
            flat.faces[0][0].rgba[i + 3] = 255;
    WriteFile(dir + "/Textures/t002001.dds", *writeDds(flat).value);

    fixture::EnsureGuiApplication();
    TLandscapeMapRenderer renderer;
    platform::RecordingProgress progress;
    TLandscapeServices services{nullptr, &progress, &catalogue, &dialog, &renderer};
    const auto land = std::make_unique<TLandscape>(dir + "/Land", settings, services);

    const auto stored = readDdsStored(full, 1);
    ASSERT_TRUE(stored);
    const RgbaImage first =
        DdsPackedLevel{stored.value->format, {}, stored.value->faces[0][0]}.decode();
    const auto expected = writeDds(
        {DdsFormat::Bc1, {}, 0, false, {{resizeBilinear(first, 128, 128)}}}, {1, true, true});
    ASSERT_TRUE(expected);
    EXPECT_TRUE(ReadFile(dir + "/Working/Textures/Small/t001001.dds") == *expected.value);

    // The flat patch shows its colour (within a step of 5:6:5 bits) from edge to edge.
    land->Zoom = 0.25f;
    land->ViewCentre[0] = 2.5;
    land->ViewCentre[1] = 1.5;
    land->Draw();
    const TPatchRect r = land->PatchRect(2, 1);
    const RgbaImage copy = land->PatchTextures[land->PatchIndex(2, 1)].Image();
    ASSERT_EQ(copy.width, 128);
    for (const auto& [x, y] :
         {std::pair{r.Left + 2, r.Top + 2}, std::pair{r.Right - 3, r.Bottom - 3},
          std::pair{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}}) {
        const QColor shown = land->ViewBitmap.pixelColor(x, y);
        EXPECT_EQ(shown,
                  QColor(copy.pixel(64, 64)[0], copy.pixel(64, 64)[1], copy.pixel(64, 64)[2]))
            << x << " " << y;
        EXPECT_LE(std::abs(shown.red() - colour[0]), 1);
        EXPECT_LE(std::abs(shown.green() - colour[1]), 1);
        EXPECT_LE(std::abs(shown.blue() - colour[2]), 1);
    }
}

} // namespace
