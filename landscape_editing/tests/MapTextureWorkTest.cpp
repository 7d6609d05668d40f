// The map's texture work on worker threads: reads ahead of need and packings, handed over once.
#include "landscape_editing/core/MapTextureWork.h"
#include "RecordBuilders.h"
#include "landscape_editing/core/LandscapeTextureFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

struct MapTextureWorkTest : ::testing::Test {
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString() + "/";
    TMapTextureWork work;

    // The file of patch n: t<n>.dds, a DDS of 8 x 8 pixels of a colour of its own.
    std::string file(std::size_t n) const { return dir + "t" + std::to_string(n) + ".dds"; }
    void write(std::size_t n, int size = 8) {
        WriteFile(file(n), DdsFile(size, size, 0xFF000000u | std::uint32_t(n * 0x10203)));
    }
    void prefetch(const std::vector<std::size_t>& patches) {
        work.Prefetch(patches, [this](std::size_t n) { return n == 9 ? std::string() : file(n); });
    }
};

TEST_F(MapTextureWorkTest, FilesReadAheadAreHandedOverOnceAndOnlyWhileUnchanged) {
    for (std::size_t n = 1; n <= 6; ++n)
        write(n);
    WriteFile(file(7), Bytes(40, 9)); // not a DDS file
    prefetch({1, 2, 3, 7, 9, 1, 3});  // a patch asked for twice is read once
    work.Wait();

    // As a read at need gives it, once.
    std::string error;
    const platform::image::DdsPackedLevel direct = landscape_textures::ReadTexture(file(1), error);
    ASSERT_TRUE(error.empty()) << error;
    auto taken = work.Take(1, file(1));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->Error.empty());
    EXPECT_EQ(taken->Texture.format, direct.format);
    EXPECT_EQ(taken->Texture.level.bytes, direct.level.bytes);
    EXPECT_FALSE(work.Take(1, file(1)));
    // A file that does not read gives its reason, as a read at need does.
    landscape_textures::ReadTexture(file(7), error);
    taken = work.Take(7, file(7));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->Texture.empty());
    EXPECT_EQ(taken->Error, error);
    // Another file for the patch, or a file changed since it was read: nothing.
    EXPECT_FALSE(work.Take(2, file(3)));
    write(3, 16);
    EXPECT_FALSE(work.Take(3, file(3)));
    EXPECT_FALSE(work.Take(9, file(9))); // a patch without a file was not read

    // Patches no longer asked for are dropped, read or not.
    prefetch({4, 5});
    work.Wait();
    prefetch({5, 6});
    work.Wait();
    EXPECT_FALSE(work.Take(4, file(4)));
    EXPECT_TRUE(work.Take(5, file(5)));
    EXPECT_TRUE(work.Take(6, file(6)));
}

TEST_F(MapTextureWorkTest, PackingsComeBackWithTheirPatchAndRevision) {
    platform::image::RgbaImage pixels(8, 8);
    for (std::size_t i = 0; i < pixels.rgba.size(); ++i)
        pixels.rgba[i] = std::uint8_t(i % 4 == 3 ? 255 : i * 37);
    work.Pack(4, 77, pixels, platform::image::DdsFormat::Bc1);
    work.Pack(5, 78, pixels, platform::image::DdsFormat::Rgba32);
    EXPECT_TRUE(work.Packing(4));
    EXPECT_FALSE(work.Packing(6));
    work.Wait();
    EXPECT_TRUE(work.Packing(4)); // done, not taken yet
    auto packed = work.TakePacked();
    ASSERT_EQ(packed.size(), 2u);
    if (packed[0].Patch != 4)
        std::swap(packed[0], packed[1]);
    std::vector<std::uint8_t> file;
    const auto expected = landscape_textures::Pack(pixels, platform::image::DdsFormat::Bc1, file);
    EXPECT_EQ(packed[0].Patch, 4u);
    EXPECT_EQ(packed[0].Revision, 77u);
    EXPECT_EQ(packed[0].Texture.format, platform::image::DdsFormat::Bc1);
    EXPECT_EQ(packed[0].Texture.level.bytes, expected.level.bytes);
    EXPECT_EQ(packed[1].Revision, 78u);
    EXPECT_EQ(packed[1].Texture.decode(), pixels);
    EXPECT_FALSE(work.Packing(4));
    EXPECT_TRUE(work.TakePacked().empty());
}

} // namespace
