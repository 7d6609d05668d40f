#include "platform/image/DdsResize.h"
#include "platform/image/BilinearRows.h"
#include "platform/image/ProcessorExtras.h"
#include "platform/image/Resize.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform::image;

namespace {

// A level of random stored bytes: BC1 blocks of both kinds (four colours, and three with
// transparent black), BC2 and BC3 alpha of every kind, any masked pixel.
DdsPackedLevel randomLevel(DdsFormat format, int width, int height, std::mt19937& random) {
    DdsPackedLevel level;
    level.format = format;
    level.level.width = width;
    level.level.height = height;
    std::size_t bytes = 0;
    switch (format) {
    case DdsFormat::Bc1:
        level.level.rowPitch = std::size_t((width + 3) / 4) * 8;
        bytes = level.level.rowPitch * std::size_t((height + 3) / 4);
        break;
    case DdsFormat::Bc2:
    case DdsFormat::Bc3:
        level.level.rowPitch = std::size_t((width + 3) / 4) * 16;
        bytes = level.level.rowPitch * std::size_t((height + 3) / 4);
        break;
    case DdsFormat::Rgb24:
        level.masks = {0x0000FF, 0x00FF00, 0xFF0000, 0};
        level.level.rowPitch = std::size_t(width) * 3;
        bytes = level.level.rowPitch * std::size_t(height);
        break;
    case DdsFormat::Rgba32:
        level.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
        level.level.rowPitch = std::size_t(width) * 4;
        bytes = level.level.rowPitch * std::size_t(height);
        break;
    }
    level.level.bytes.resize(bytes);
    for (std::uint8_t& b : level.level.bytes)
        b = std::uint8_t(random());
    return level;
}

RgbaImage randomImage(int width, int height, std::mt19937& random) {
    RgbaImage image(width, height);
    for (std::uint8_t& b : image.rgba) // the extremes often, where rounding is at its edge
        b = random() % 4 ? std::uint8_t(random()) : std::uint8_t(random() % 2 * 255);
    return image;
}

// Runs each check with and without the processor's extra instructions.
template <class Check> void bothWays(Check check) {
    for (const bool extras : {true, false}) {
        SCOPED_TRACE(extras ? "with processor extras" : "baseline instructions");
        allowProcessorExtras(extras);
        check();
    }
    allowProcessorExtras(true);
}

} // namespace

// Sums in whole numbers, down first, give the bytes of the float sums across first, wherever
// every weight is a whole number of 128ths; elsewhere the floats run as they always did.
TEST(BilinearRows, WholeNumbersGiveTheBytesOfTheFloats) {
    const struct {
        int width, height, toWidth, toHeight;
        bool whole;
    } cases[] = {
        {1024, 1024, 128, 128, true}, {256, 256, 128, 128, true}, {512, 96, 128, 24, true},
        {36, 20, 36, 20, true},       {5, 3, 10, 6, true},        {130, 67, 128, 128, false},
        {500, 500, 64, 64, false},    {2048, 64, 128, 4, false},  {7, 9, 3, 2, false},
    };
    std::mt19937 random(3);
    bothWays([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.toWidth
                                            << " x " << c.toHeight);
            const RgbaImage source = randomImage(c.width, c.height, random);
            BilinearRows whole(c.width, c.height, c.toWidth, c.toHeight, 4, true);
            BilinearRows floats(c.width, c.height, c.toWidth, c.toHeight, 4, false);
            EXPECT_EQ(whole.wholeNumbers(), c.whole);
            EXPECT_FALSE(floats.wholeNumbers());
            const std::size_t stride = std::size_t(c.width) * 4;
            for (int y = 0; y < c.height; y += BilinearRows::kRowsAtOnce) {
                const int count = std::min(BilinearRows::kRowsAtOnce, c.height - y);
                whole.add(source.pixel(0, y), stride, count);
                floats.add(source.pixel(0, y), stride, count);
            }
            EXPECT_TRUE(whole.pixels() == floats.pixels());
            EXPECT_TRUE(whole.pixels() == resizeBilinear(source, c.toWidth, c.toHeight).rgba);
        }
    });
}

// Decoding as it filters gives what decoding first gives, for every stored form, for sizes that
// cut blocks short, for reductions by whole and broken factors and for enlargements.
TEST(DdsResize, BilinearOfTheStoredLevelIsThatOfTheDecodedOne) {
    const struct {
        DdsFormat format;
        int width, height, toWidth, toHeight;
    } cases[] = {
        {DdsFormat::Bc1, 1024, 1024, 128, 128}, {DdsFormat::Bc1, 256, 256, 128, 128},
        {DdsFormat::Bc1, 130, 67, 128, 128},    {DdsFormat::Bc1, 3, 5, 2, 9},
        {DdsFormat::Bc1, 68, 32, 100, 40},      {DdsFormat::Bc1, 36, 20, 36, 20},
        {DdsFormat::Bc2, 36, 20, 8, 8},         {DdsFormat::Bc3, 41, 18, 16, 7},
        {DdsFormat::Rgb24, 33, 17, 16, 8},      {DdsFormat::Rgba32, 20, 31, 7, 30},
    };
    std::mt19937 random(11);
    bothWays([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.format) << ": " << c.width << " x " << c.height
                                            << " to " << c.toWidth << " x " << c.toHeight);
            const DdsPackedLevel level = randomLevel(c.format, c.width, c.height, random);
            const RgbaImage decoded = level.decode();
            ASSERT_EQ(decoded.width, c.width);
            const RgbaImage resized = resizeBilinear(level, c.toWidth, c.toHeight);
            EXPECT_EQ(resized.width, c.toWidth);
            EXPECT_EQ(resized.height, c.toHeight);
            EXPECT_TRUE(resized == resizeBilinear(decoded, c.toWidth, c.toHeight));
        }
    });
}

TEST(DdsResize, LevelsThatDoNotDecodeGiveNothing) {
    std::mt19937 random(5);
    DdsPackedLevel shortLevel = randomLevel(DdsFormat::Bc1, 16, 16, random);
    shortLevel.level.bytes.pop_back();
    EXPECT_TRUE(shortLevel.decode().empty());
    EXPECT_TRUE(resizeBilinear(shortLevel, 8, 8).empty());
    EXPECT_TRUE(resizeBilinear(DdsPackedLevel(), 8, 8).empty());
    const DdsPackedLevel whole = randomLevel(DdsFormat::Bc3, 8, 8, random);
    EXPECT_TRUE(resizeBilinear(whole, 0, 8).empty());
}
