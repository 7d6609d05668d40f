#include "engine/Textures11.h"
#include "platform/image/Dds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The texture cache's readers, declared where the cache uses them.
std::optional<TTextureImage> DecodeTgaTexture(const std::string& FileName, bool WithMips);
std::optional<TTextureImage> DecodeDdsTexture(const std::string& FileName);

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace image = platform::image;

image::RgbaImage pattern(int w, int h) {
    image::RgbaImage out(w, h);
    for (std::size_t i = 0; i < out.rgba.size(); ++i)
        out.rgba[i] = std::uint8_t(i * 13 + 1);
    return out;
}

class TextureDecodersTest : public testing::Test {
protected:
    std::string write(const Bytes& bytes, const char* name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path.toStdString();
    }
    std::string writeDds(image::DdsFormat format, int w, int h, int levels, bool cube = false) {
        image::DdsImage dds;
        dds.format = format;
        dds.cubeMap = cube;
        dds.faces.resize(cube ? image::kCubeFaces : 1);
        for (auto& face : dds.faces)
            for (int i = 0; i < levels; ++i)
                face.push_back(pattern(std::max(1, w >> i), std::max(1, h >> i)));
        const auto bytes = image::writeDds(dds);
        EXPECT_TRUE(bytes) << bytes.error;
        return write(*bytes.value, "t.dds");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TextureDecodersTest, DdsKeepsBlocksAsStoredAndReportsTheirFormat) {
    const struct Case {
        image::DdsFormat format;
        gfx::Format expected;
        std::uint32_t topPitch; // 8 x 4 texels: two blocks or eight pixels a row
        std::size_t topBytes;
    } cases[] = {
        {image::DdsFormat::Bc1, gfx::Format::BC1_UNorm, 16, 16},
        {image::DdsFormat::Bc2, gfx::Format::BC2_UNorm, 32, 32},
        {image::DdsFormat::Bc3, gfx::Format::BC3_UNorm, 32, 32},
        {image::DdsFormat::Rgba32, gfx::Format::B8G8R8A8_UNorm, 32, 128},
        {image::DdsFormat::Rgb24, gfx::Format::B8G8R8A8_UNorm, 32, 128},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeDdsTexture(writeDds(c.format, 8, 4, 3));
        ASSERT_TRUE(decoded) << int(c.format);
        EXPECT_EQ(decoded->Format, c.expected);
        EXPECT_EQ(decoded->Width, 8);
        EXPECT_EQ(decoded->Height, 4);
        EXPECT_EQ(decoded->MipLevels, 3);
        EXPECT_FALSE(decoded->CubeMap);
        ASSERT_EQ(decoded->Levels.size(), 3u);
        ASSERT_EQ(decoded->RowPitches.size(), 3u);
        EXPECT_EQ(decoded->RowPitches[0], c.topPitch);
        EXPECT_EQ(decoded->Levels[0].size(), c.topBytes);
    }
}

TEST_F(TextureDecodersTest, UncompressedDdsBecomesBgraWithItsAlpha) {
    const auto decoded = DecodeDdsTexture(writeDds(image::DdsFormat::Rgba32, 2, 1, 1));
    ASSERT_TRUE(decoded);
    const image::RgbaImage source = pattern(2, 1);
    const Bytes expected = {source.rgba[2], source.rgba[1], source.rgba[0], source.rgba[3],
                            source.rgba[6], source.rgba[5], source.rgba[4], source.rgba[7]};
    EXPECT_EQ(decoded->Levels[0], expected);

    // No alpha in the file: opaque.
    const auto opaque = DecodeDdsTexture(writeDds(image::DdsFormat::Rgb24, 2, 1, 1));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->Levels[0][3], 255);
    EXPECT_EQ(opaque->Levels[0][7], 255);
}

TEST_F(TextureDecodersTest, DdsCubeMapGivesSixFacesOfLevels) {
    const auto decoded = DecodeDdsTexture(writeDds(image::DdsFormat::Bc1, 8, 8, 4, true));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->CubeMap);
    EXPECT_EQ(decoded->MipLevels, 4);
    EXPECT_EQ(decoded->Levels.size(), 24u);
}

TEST_F(TextureDecodersTest, UnreadableFilesGiveNothing) {
    EXPECT_FALSE(DecodeDdsTexture(dir.filePath("none.dds").toStdString()));
    EXPECT_FALSE(DecodeDdsTexture(write(Bytes(200, 'x'), "bad.dds")));
    EXPECT_FALSE(DecodeTgaTexture(dir.filePath("none.tga").toStdString(), true));
}

TEST_F(TextureDecodersTest, TgaGivesRgbaLevelsOnlyFor32Bits) {
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 32, 0};
    file.resize(file.size() + 4 * 2 * 4, 0x40);
    const std::string path32 = write(file, "a.tga");
    const auto withMips = DecodeTgaTexture(path32, true);
    ASSERT_TRUE(withMips);
    EXPECT_EQ(withMips->Format, gfx::Format::R8G8B8A8_UNorm);
    EXPECT_EQ(withMips->Width, 4);
    EXPECT_EQ(withMips->Height, 2);
    EXPECT_EQ(withMips->MipLevels, 2); // 4 x 2, then 2 x 1
    EXPECT_EQ(withMips->RowPitches, (std::vector<std::uint32_t>{16, 8}));
    EXPECT_EQ(withMips->Levels[1], Bytes(8, 0x40));
    const auto topOnly = DecodeTgaTexture(path32, false);
    ASSERT_TRUE(topOnly);
    EXPECT_EQ(topOnly->Levels.size(), 1u);

    Bytes file24 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
    EXPECT_FALSE(DecodeTgaTexture(write(file24, "b.tga"), true));
}
