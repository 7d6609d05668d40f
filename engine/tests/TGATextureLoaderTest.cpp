#include "engine/TGATextureLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shown {
    std::string text, caption;
};

class RecordingMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string& text, const std::string& caption, platform::Buttons,
                          platform::Severity) override {
        shown.push_back({text, caption});
        return platform::Answer::Ok;
    }
    std::vector<Shown> shown;
};

// A Targa file: the 18-byte header, then the pixel bytes as they lie in the file.
Bytes tga(int width, int height, int bits, const Bytes& pixels, std::uint8_t descriptor = 0) {
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : {width, height}) {
        out.push_back(std::uint8_t(v & 0xFF));
        out.push_back(std::uint8_t(v >> 8));
    }
    out.push_back(std::uint8_t(bits));
    out.push_back(descriptor);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A 32-bit picture whose every byte is a function of its place, in file order.
Bytes pattern32(int width, int height) {
    Bytes pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7 + i / 5);
    return pixels;
}

class TGATextureLoaderTest : public testing::Test {
protected:
    std::string write(const Bytes& bytes, const char* name = "t.tga") {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path.toStdString();
    }

    QTemporaryDir dir;
    RecordingMessages messages;
    TTGATextureLoader loader{messages};
};

// File rows, bottom first: red, green / blue, white; in B, G, R, A order.
const Bytes kTwoByTwo = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
// The same picture stored top row first.
const Bytes kTwoByTwoTopDown = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
// The same picture with each row stored right to left, bottom row first and top row first.
const Bytes kTwoByTwoRightToLeft = {0,   255, 0,   255, 0,   0, 255, 255,
                                    255, 255, 255, 255, 255, 0, 0,   255};
const Bytes kTwoByTwoTopDownRightToLeft = {255, 255, 255, 255, 255, 0, 0,   255,
                                           0,   255, 0,   255, 0,   0, 255, 255};
// Top row first, R, G, B, A: blue, white, red, green.
const Bytes kTwoByTwoLoaded = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};

} // namespace

TEST_F(TGATextureLoaderTest, LoadsTopRowFirstAsRgbaWhateverTheRowAndPixelOrderOfTheFile) {
    const struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"bottom-up", tga(2, 2, 32, kTwoByTwo)},
        {"bottom-up, alpha bits in the descriptor", tga(2, 2, 32, kTwoByTwo, 0x08)},
        {"top-down", tga(2, 2, 32, kTwoByTwoTopDown, 0x20)},
        {"top-down, alpha bits in the descriptor", tga(2, 2, 32, kTwoByTwoTopDown, 0x28)},
        {"right-to-left", tga(2, 2, 32, kTwoByTwoRightToLeft, 0x18)},
        {"top-down, right-to-left", tga(2, 2, 32, kTwoByTwoTopDownRightToLeft, 0x38)},
        {"trailing bytes ignored",
         [] {
             Bytes f = tga(2, 2, 32, kTwoByTwo);
             f.insert(f.end(), 26, 0xEE);
             return f;
         }()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(loader.LoadFromFile(write(c.file))) << c.what;
        ASSERT_EQ(loader.Levels().size(), 1u);
        const TTGALevel& level = loader.Levels()[0];
        EXPECT_EQ(level.Width, 2);
        EXPECT_EQ(level.Height, 2);
        EXPECT_EQ(level.BitsPerPixel, 32);
        EXPECT_EQ(level.Pixels, kTwoByTwoLoaded) << c.what;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TGATextureLoaderTest, TwentyFourBitImagesLoadButGiveNoTexture) {
    // 3 x 1: B, G, R per pixel.
    ASSERT_TRUE(loader.LoadFromFile(write(tga(3, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9}))));
    EXPECT_EQ(loader.Levels()[0].BitsPerPixel, 24);
    EXPECT_EQ(loader.Levels()[0].Pixels, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    EXPECT_FALSE(loader.TextureData(false));
    EXPECT_FALSE(loader.TextureData(true));
}

TEST_F(TGATextureLoaderTest, OtherKindsOfTargaAreRefusedSilently) {
    const Bytes pixels(64 * 4, 9);
    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes f = tga(4, 4, 32, pixels);
        f[at] = value;
        return f;
    };
    const struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"identifier", patched(0, 5)},
        {"colour map", patched(1, 1)},
        {"colour-mapped", patched(2, 1)},
        {"run-length compressed", patched(2, 10)},
        {"grey", patched(2, 3)},
        {"x origin", patched(8, 1)},
        {"y origin", patched(11, 1)},
        {"8 bits", tga(4, 4, 8, pixels)},
        {"15 bits", tga(4, 4, 15, pixels)},
        {"16 bits", tga(4, 4, 16, pixels)},
        {"40 bits", tga(4, 4, 40, pixels)},
        {"zero width", tga(0, 4, 32, pixels)},
        {"zero height", tga(4, 0, 32, pixels)},
        {"not a Targa", Bytes(100, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(loader.LoadFromFile(write(c.file))) << c.what;
        EXPECT_EQ(loader.Levels().size(), 1u);
        EXPECT_TRUE(loader.Levels()[0].Pixels.empty()) << c.what;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TGATextureLoaderTest, UnreadableOrShortFilesAreReportedAndRefused) {
    const Bytes whole = tga(3, 2, 24, Bytes(18, 4));
    const struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", dir.filePath("none.tga").toStdString()},
        {"empty", write({}, "empty.tga")},
        {"inside the fixed header", write(Bytes(whole.begin(), whole.begin() + 11), "a.tga")},
        {"inside the sizes", write(Bytes(whole.begin(), whole.begin() + 15), "b.tga")},
        {"one pixel byte short", write(Bytes(whole.begin(), whole.end() - 1), "c.tga")},
        {"no pixels", write(tga(65535, 65535, 32, {}), "d.tga")},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        EXPECT_FALSE(loader.LoadFromFile(c.path)) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0].text, "Could not open texture file: " + c.path);
        EXPECT_EQ(messages.shown[0].caption, "ERROR");
    }
}

TEST(ReadTGA, EveryTruncationIsRefused) {
    const Bytes file = tga(3, 5, 32, pattern32(3, 5), 0x20);
    ASSERT_EQ(ReadTGA(file).Status, TTGAReadStatus::Ok);
    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_EQ(ReadTGA(std::span(file.data(), n)).Status, TTGAReadStatus::Truncated) << n;
}

TEST_F(TGATextureLoaderTest, MipChainHalvesWhileBothSidesAreEven) {
    const struct Case {
        int width, height, levels, lastWidth, lastHeight;
    } cases[] = {
        {256, 256, 9, 1, 1}, {256, 64, 7, 4, 1}, {5, 4, 1, 5, 4},
        {6, 4, 2, 3, 2},     {1, 1, 1, 1, 1},    {2, 6, 2, 1, 3},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            loader.LoadFromFile(write(tga(c.width, c.height, 32, pattern32(c.width, c.height)))));
        EXPECT_EQ(loader.GenerateMips(), c.levels) << c.width << "x" << c.height;
        ASSERT_EQ(int(loader.Levels().size()), c.levels);
        EXPECT_EQ(loader.Levels().back().Width, c.lastWidth);
        EXPECT_EQ(loader.Levels().back().Height, c.lastHeight);
        for (std::size_t i = 1; i < loader.Levels().size(); ++i) {
            const TTGALevel& l = loader.Levels()[i];
            EXPECT_EQ(l.Width, loader.Levels()[i - 1].Width / 2);
            EXPECT_EQ(l.Pixels.size(), std::size_t(l.Width) * l.Height * 4);
        }
        // A second call has nothing left to halve.
        EXPECT_EQ(loader.GenerateMips(), c.levels);
    }
}

TEST_F(TGATextureLoaderTest, MipBytesAreTheFloorOfTheirBlockMean) {
    // 2 x 2, top row first once loaded; each channel of the four pixels sums to a value that
    // shows the rounding: 1+2+3+5 = 11 -> 2, 255 * 4 -> 255, 0+0+0+3 -> 0, 4+4+4+4 -> 4.
    const Bytes file = {5, 255, 3, 4, 3, 255, 0, 4, 1, 255, 0, 4, 2, 255, 0, 4};
    ASSERT_TRUE(loader.LoadFromFile(write(tga(2, 2, 32, file))));
    ASSERT_EQ(loader.GenerateMips(), 2);
    // B, G, R swapped to R, G, B.
    EXPECT_EQ(loader.Levels()[1].Pixels, (Bytes{0, 255, 2, 4}));

    // 24-bit levels halve the same way, three bytes a pixel.
    ASSERT_TRUE(loader.LoadFromFile(write(tga(2, 2, 24, {8, 0, 1, 8, 0, 1, 8, 0, 1, 8, 4, 1}))));
    ASSERT_EQ(loader.GenerateMips(), 2);
    EXPECT_EQ(loader.Levels()[1].Pixels, (Bytes{1, 1, 8}));
}

TEST_F(TGATextureLoaderTest, NothingLoadedHasNothingToHalve) {
    EXPECT_EQ(loader.GenerateMips(), 1);
    EXPECT_FALSE(loader.TextureData(true));
}

TEST_F(TGATextureLoaderTest, LoadingDropsTheLevelsOfTheImageBefore) {
    ASSERT_TRUE(loader.LoadFromFile(write(tga(4, 4, 32, pattern32(4, 4)))));
    ASSERT_EQ(loader.GenerateMips(), 3);
    ASSERT_TRUE(loader.LoadFromFile(write(tga(2, 2, 32, kTwoByTwo))));
    ASSERT_EQ(loader.Levels().size(), 1u);
    EXPECT_EQ(loader.Levels()[0].Pixels, kTwoByTwoLoaded);
    // A failed load leaves no image behind either.
    EXPECT_FALSE(loader.LoadFromFile(write(tga(2, 2, 16, Bytes(8, 0)))));
    EXPECT_TRUE(loader.Levels()[0].Pixels.empty());
}

TEST_F(TGATextureLoaderTest, TextureDataCarriesTheLevelsAsRgba) {
    ASSERT_TRUE(loader.LoadFromFile(write(tga(8, 2, 32, pattern32(8, 2)))));
    const auto top = loader.TextureData(false);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Format, TTextureFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(top->Width, 8);
    EXPECT_EQ(top->Height, 2);
    ASSERT_EQ(top->Levels.size(), 1u);

    const auto all = loader.TextureData(true);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->Levels.size(), 2u);
    for (std::size_t i = 0; i < all->Levels.size(); ++i) {
        EXPECT_EQ(all->Levels[i].width, loader.Levels()[i].Width);
        EXPECT_EQ(all->Levels[i].height, loader.Levels()[i].Height);
        EXPECT_EQ(all->Levels[i].rgba, loader.Levels()[i].Pixels);
    }
}
