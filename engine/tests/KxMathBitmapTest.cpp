/*
 * Checks halving, pixel reading, palette building and monochrome conversion on small bitmaps whose
 * results can be worked out by hand. Pixels are written as blue, green, red bytes and read back
 * through ScanLineColor24Bit as one number with blue lowest. Bitmaps with the wrong byte count
 * must raise TBitmapFormatError, while coordinates outside a valid bitmap raise std::out_of_range.
 */
#include "engine/KxBitmapUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using platform::image::Bitmap1;
using platform::image::Bitmap24;

namespace {

void setPixel(Bitmap24& b, int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = b.pixel(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

// Every pixel distinct: blue = x, green = y, red = x + 10 * y.
Bitmap24 gradient(int w, int h) {
    Bitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(b, x, y, std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + 10 * y));
    return b;
}

TEST(KxMathBitmap, MipMap24AveragesBlocksAndDropsOddEdges) {
    Bitmap24 src(5, 3);
    // The 2 x 2 block of output pixel (1, 0), and a bright last column and row to be dropped.
    setPixel(src, 2, 0, 255, 0, 3);
    setPixel(src, 3, 0, 255, 0, 0);
    // Blue adds up to 255 + 255 + 255 + 254 = 1019 over the block, more than a byte holds, so the
    // sum needs a wider type before it is shifted.
    setPixel(src, 2, 1, 255, 100, 0);
    setPixel(src, 3, 1, 254, 3, 0);
    for (int y = 0; y < 3; ++y)
        setPixel(src, 4, y, 255, 255, 255);
    for (int x = 0; x < 5; ++x)
        setPixel(src, x, 2, 255, 255, 255);

    const Bitmap24 half = MakeMipMap24(src);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    // The source block of this pixel was never written, so the check relies on a new bitmap
    // starting as zeros.
    EXPECT_EQ(ScanLineColor24Bit(half, 0, 0), 0u);
    // (255 * 3 + 254) >> 2 = 254, 103 >> 2 = 25, 3 >> 2 = 0
    EXPECT_EQ(ScanLineColor24Bit(half, 1, 0), 254u + 25u * 256u);
}

TEST(KxMathBitmap, MipMapPicksEvenPixels) {
    // Output (x, y) is source (2x, 2y) unchanged, without averaging: output (2, 1) comes from (4,
    // 2), with blue 4, green 2 and red 4 + 10 * 2 = 24. Width 7 halves to 3, so column 6 is
    // unused.
    const Bitmap24 half = MakeMipMap(gradient(7, 4));
    ASSERT_EQ(half.width, 3);
    ASSERT_EQ(half.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(ScanLineColor24Bit(half, x, y),
                      std::uint32_t(2 * x + 2 * y * 256 + (2 * x + 20 * y) * 65536));
}

TEST(KxMathBitmap, HalvingTinyBitmapsGivesEmptyOnes) {
    // A side of 1 halves to 0, so even the 1 x 8 bitmap leaves no pixels. This is a valid result
    // and not an error.
    for (const Bitmap24& b : {Bitmap24(1, 1), Bitmap24(1, 8), Bitmap24(), Bitmap24(0, 4)}) {
        EXPECT_EQ(MakeMipMap24(b).bgr.size(), 0u);
        EXPECT_EQ(MakeMipMap(b).bgr.size(), 0u);
    }
}

TEST(KxMathBitmap, MalformedBitmapsRaiseTheFormatError) {
    Bitmap24 bad(4, 4);
    // Leaves 16 bytes where 4 x 4 pixels need at least 48; the size has to be checked before any
    // pixel is read.
    bad.bgr.resize(4 * 4); // one byte per pixel: not 24 bits
    struct Case {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[&] { MakeMipMap24(bad); }, "MakeMipMap24 -> Bitmap format must 24 bit"},
        {[&] { MakeMipMap(bad); }, "MakeMipMap -> Bitmap format must 24 bit"},
        {[&] { ScanLineColor24Bit(bad, 0, 0); }, "ScanLineColor24Bit -> Bitmap format must 24 bit"},
        {[&] {
             ConvertToMonochrome(bad, {0, 0});
         },
         "ConvertToMonochrome -> Bitmap format must 24 bit"},
    };
    // The whole text is compared, including the function name in front, so each function must
    // report under its own name.
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const TBitmapFormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(KxMathBitmap, PixelColours) {
    Bitmap24 b(3, 2);
    setPixel(b, 2, 1, 0x11, 0x22, 0x33);
    EXPECT_EQ(ScanLineColor24Bit(b, 2, 1), 0x332211u);
    EXPECT_EQ(ScanLineColor24Bit(b, 0, 0), 0u);
    // Each coordinate needs its own check: (3, 0) is outside the row, yet an offset computed from
    // it can still fall inside the buffer.
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}})
        EXPECT_THROW(ScanLineColor24Bit(b, x, y), std::out_of_range) << x << "," << y;
}

TEST(KxMathBitmap, TwoColourPaletteSwapsRedAndBlue) {
    // The lowest and third bytes trade places and the middle one stays: 0x112233 becomes 0x332211.
    const TTwoColorPalette p = CreateTwoColorPalette(0x00112233, 0xFF0000FF);
    EXPECT_EQ(p[0], 0x332211u);
    EXPECT_EQ(p[1], 0xFF0000u); // the high byte is not a channel
}

TEST(KxMathBitmap, MonochromeTakesTheRowBytesBitByBit) {
    Bitmap24 src(10, 2);
    // Row 0: bytes 0b10110000, 0b01000000; row 1: 0xFF, 0x80.
    src.pixel(0, 0)[0] = 0xB0;
    // Pixel boundaries play no part here: the blue and green bytes of pixel 0 supply the bits for
    // ten output pixels, highest bit first. 0xB0 gives 1, 0, 1, 1, 0, 0, 0, 0 and the top two bits
    // of 0x40 give 0, 1.
    src.pixel(0, 0)[1] = 0x40;
    src.pixel(0, 1)[0] = 0xFF;
    src.pixel(0, 1)[1] = 0x80;
    src.pixel(0, 1)[2] = 0xFF; // third byte: past ceil(10 / 8) = 2, not taken
    const Bitmap1 mono = ConvertToMonochrome(src, CreateTwoColorPalette(0x000000, 0xFFFFFF));
    ASSERT_EQ(mono.width, 10);
    ASSERT_EQ(mono.height, 2);
    EXPECT_EQ(mono.palette[0], 0x000000u);
    EXPECT_EQ(mono.palette[1], 0xFFFFFFu);
    // The result holds one element per pixel, row after row without padding, hence 20 values for
    // 10 x 2.
    const std::vector<std::uint8_t> want{1, 0, 1, 1, 0, 0, 0, 0, 0, 1, //
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(mono.bits, want);
}

} // namespace
