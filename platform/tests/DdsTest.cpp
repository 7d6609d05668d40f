/*
 * Checks the DDS writer, reader and packed-level sampler against each other and against hand-made
 * files. In the round trips a test picture becomes a chain of levels, flat() or a six-face image
 * wraps it, writeDds() turns it into bytes, and readDds() or readDdsStored() brings it back for
 * comparison. Files the writer would not produce come from Header::bytes() with pixel data joined
 * on by operator+. The sampler and the opacity test are held to what decode() gives for the same
 * level, so decode() is the reference there. Random data comes from fixed seeds, so a failing run
 * repeats exactly.
 */
#include "platform/image/Dds.h"
#include "platform/image/ProcessorExtras.h"
#include "platform/image/Resize.h"
#include "platform/tests/DdsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

using namespace platform::image;
using namespace ddstest;

namespace {

// A header written field by field, so each test can spoil exactly one thing.
struct Header {
    std::uint32_t flags = 0x1007;
    // The defaults describe a valid 4 x 4 picture with one level and 32 bits a pixel, so exactly 4
    // * 4 * 4 = 64 bytes must follow the header. Tests that spoil one field rely on the rest
    // staying valid.
    std::uint32_t width = 4, height = 4, mips = 1;
    std::uint32_t pfFlags = 0x40, fourCC = 0, bits = 32;
    DdsMasks masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    std::uint32_t caps2 = 0;
    // Adds the 20-byte extension and makes bytes() ignore pfFlags and fourCC. The fields on the
    // next line reach the file only when this is set.
    bool dx10 = false;
    std::uint32_t dxgi = 28, dimension = 3, misc = 0, arraySize = 1;

    // Lays the fields out at their fixed file offsets. Whatever is not written stays zero, and
    // nothing is checked, so a spoiled value goes into the file as it is.
    std::vector<std::uint8_t> bytes() const {
        // 4 bytes of magic and a 124-byte header make 128; the DX10 extension adds five 32-bit
        // words, which makes 148.
        std::vector<std::uint8_t> out(dx10 ? 148 : 128, 0);
        // Writes the low byte first whatever the machine's own order, so put(12, 4) stores 04 00
        // 00 00.
        auto put = [&](std::size_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k)
                out[at + k] = std::uint8_t(v >> (8 * k));
        };
        std::memcpy(out.data(), "DDS ", 4);
        put(4, 124);
        put(8, flags);
        put(12, height);
        put(16, width);
        put(28, mips);
        put(76, 32);
        put(80, dx10 ? 0x4 : pfFlags);
        // The constant is the text "DX10" read low byte first: 0x44 'D', 0x58 'X', 0x31 '1', 0x30
        // '0'.
        put(84, dx10 ? 0x30315844 : fourCC);
        put(88, bits);
        put(92, masks.r);
        put(96, masks.g);
        put(100, masks.b);
        put(104, masks.a);
        put(108, 0x1000);
        put(112, caps2);
        if (dx10) {
            put(128, dxgi);
            put(132, dimension);
            put(136, misc);
            put(140, arraySize);
        }
        return out;
    }
};

// Joins a header and its pixel data into one file. Both inputs are left untouched, so a test can
// reuse one header or payload for several files.
std::vector<std::uint8_t> operator+(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b) {
    std::vector<std::uint8_t> out(a.size() + b.size());
    std::copy(a.begin(), a.end(), out.begin());
    std::copy(b.begin(), b.end(), out.begin() + std::ptrdiff_t(a.size()));
    return out;
}

// Copies the four characters in the machine's byte order. On a little-endian machine "DXT2"
// becomes 0x32545844, which put() writes back as the same four characters. The string must hold at
// least four bytes.
std::uint32_t fourCC(const char* s) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

// Level 0 and its halvings down to the given count, made by the bilinear filter.
std::vector<RgbaImage> chain(const RgbaImage& top, int levels) {
    std::vector<RgbaImage> out{top};
    // Every smaller level is made from the top picture, not from the level before it. A side stops
    // at 1: 5 x 3 with three levels gives 5 x 3, 2 x 1 and 1 x 1.
    for (int i = 1; i < levels; ++i)
        out.push_back(
            resizeBilinear(top, std::max(1, top.width >> i), std::max(1, top.height >> i)));
    return out;
}

// Wraps one chain of levels as the single face of an ordinary picture. The levels are taken by
// value and moved in, so the caller's copy survives only if it was not moved from.
DdsImage flat(DdsFormat format, std::vector<RgbaImage> levels) {
    DdsImage image;
    image.format = format;
    image.faces.push_back(std::move(levels));
    return image;
}

} // namespace

TEST(Dds, WrittenFilesReadBackInEveryFormat) {
    struct Case {
        DdsFormat format;
        int width, height, levels;
        int tolerance;   // largest channel error of any pixel
        bool keepsAlpha; // false: alpha reads back as 255
        std::uint32_t dxgi;
    } cases[] = {
        {DdsFormat::Rgba32, 8, 8, 4, 0, true, 87}, {DdsFormat::Rgba32, 5, 3, 3, 0, true, 87},
        {DdsFormat::Rgb24, 7, 2, 3, 0, false, 0},  {DdsFormat::Rgb24, 1, 1, 1, 0, false, 0},
        {DdsFormat::Bc1, 16, 8, 5, 20, false, 71}, {DdsFormat::Bc1, 6, 3, 3, 20, false, 71},
        {DdsFormat::Bc2, 16, 16, 5, 20, true, 74}, {DdsFormat::Bc3, 32, 8, 6, 20, true, 77},
        {DdsFormat::Bc3, 4, 5, 3, 20, true, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.format) << " " << c.width << "x" << c.height);
        // Where the format drops alpha, the picture is made with alpha 255. The comparison can
        // then cover all four channels, because 255 is also what should be read back.
        RgbaImage top = ramp(c.width, c.height, c.keepsAlpha);
        const DdsImage source = flat(c.format, chain(top, c.levels));
        const auto written = writeDds(source);
        ASSERT_TRUE(written) << written.error;
        const auto read = readDds(*written.value);
        ASSERT_TRUE(read) << read.error;
        const DdsImage& image = *read.value;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.dxgiFormat, c.dxgi);
        EXPECT_FALSE(image.cubeMap);
        // The counts are asserted, not just expected, because the loop below indexes by them and a
        // short result would be read past its end.
        ASSERT_EQ(image.faces.size(), 1u);
        ASSERT_EQ(image.levelCount(), c.levels);
        for (int i = 0; i < c.levels; ++i) {
            const RgbaImage& got = image.faces[0][i];
            const RgbaImage& want = source.faces[0][i];
            // Sizes must match before the pixels are compared: maxDifference() stops at the
            // shorter buffer, so a picture cut short could otherwise pass.
            ASSERT_EQ(got.width, want.width) << "level " << i;
            ASSERT_EQ(got.height, want.height) << "level " << i;
            EXPECT_LE(maxDifference(got, want), c.tolerance) << "level " << i;
        }
    }
}

TEST(Dds, ThreadsShareTheBlocksWithoutChangingThemAndTheFastFitStaysClose) {
    // 200 block rows: threads get uneven shares, and the last row and column are partial.
    const DdsImage source = flat(DdsFormat::Bc1, chain(ramp(70, 798, false), 3));
    const auto one = writeDds(source);
    // Seven threads cannot split 200 block rows evenly (7 * 28 = 196, 4 left over). The output
    // must still match the default run byte for byte, so the split may not show in the file.
    const auto many = writeDds(source, {7, false});
    ASSERT_TRUE(one && many);
    EXPECT_EQ(*many.value, *one.value);

    const auto fast = writeDds(source, {3, true});
    ASSERT_TRUE(fast) << fast.error;
    // A difference proves that the second option really changes the encoding. If it were ignored,
    // the tolerance check below would pass without testing anything.
    EXPECT_NE(*fast.value, *one.value);
    const auto read = readDds(*fast.value);
    ASSERT_TRUE(read) << read.error;
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(maxDifference(read.value->faces[0][i], source.faces[0][i]), 20) << i;
}

TEST(Dds, CubeMapKeepsSixFacesInOrder) {
    // Channels of only 0 and 255 survive the 5- and 6-bit colour fields of BC1 and BC3 exactly, so
    // the test can ask for an error of zero. Six distinct colours make two swapped faces show up.
    const std::uint8_t colours[kCubeFaces][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (DdsFormat format : {DdsFormat::Rgba32, DdsFormat::Bc1, DdsFormat::Bc3}) {
        DdsImage cube;
        cube.format = format;
        cube.cubeMap = true;
        for (const auto& c : colours)
            cube.faces.push_back(chain(solid(8, 8, c[0], c[1], c[2]), 4));
        const auto written = writeDds(cube);
        ASSERT_TRUE(written) << written.error;
        const auto read = readDds(*written.value);
        ASSERT_TRUE(read) << read.error;
        ASSERT_TRUE(read.value->cubeMap);
        ASSERT_EQ(read.value->faces.size(), std::size_t(kCubeFaces));
        for (int f = 0; f < kCubeFaces; ++f) {
            ASSERT_EQ(read.value->faces[f].size(), 4u);
            // Checking the small levels too catches a reader and writer that disagree on whether a
            // face's whole chain comes before the next face.
            for (const RgbaImage& level : read.value->faces[f])
                EXPECT_EQ(maxDifference(level, solid(level.width, level.height, colours[f][0],
                                                     colours[f][1], colours[f][2])),
                          0)
                    << "format " << int(format) << " face " << f;
        }
    }
}

TEST(Dds, UncompressedPixelsFollowTheirMasks) {
    // The pixel bytes form a little-endian number to which the masks apply. For A8R8G8B8, 1, 2, 3,
    // 4 is 0x04030201, so red (mask 0xFF0000) is 3, green 2, blue 1 and alpha 4.
    struct Case {
        const char* what;
        std::uint32_t bits, pfFlags;
        DdsMasks masks;
        std::vector<std::uint8_t> pixel; // file bytes of one pixel
        std::vector<int> rgba;
    } cases[] = {
        {"A8R8G8B8", 32, 0x41, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"A8B8G8R8", 32, 0x41, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"X8R8G8B8", 32, 0x40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 4}, {3, 2, 1, 255}},
        {"R8G8B8", 24, 0x40, {0xFF0000, 0xFF00, 0xFF, 0}, {1, 2, 3}, {3, 2, 1, 255}},
        {"B8G8R8", 24, 0x40, {0xFF, 0xFF00, 0xFF0000, 0}, {1, 2, 3}, {1, 2, 3, 255}},
        // 10-bit fields scale to bytes: 1023 -> 255, 512 -> 128; 2-bit alpha 1 -> 85.
        {"A2R10G10B10",
         32,
         0x41,
         {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
         {0x00, 0x02, 0xF0, 0x7F},
         {255, 0, 128, 85}},
    };
    for (const auto& c : cases) {
        Header h;
        h.width = h.height = 1;
        h.bits = c.bits;
        h.pfFlags = c.pfFlags;
        h.masks = c.masks;
        // At 1 x 1 the payload is just the one pixel, so 24-bit cases need three bytes and 32-bit
        // cases four.
        const auto read = readDds(h.bytes() + c.pixel);
        ASSERT_TRUE(read) << c.what << ": " << read.error;
        const auto* p = read.value->faces[0][0].pixel(0, 0);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), c.rgba) << c.what;
        // For X8R8G8B8 the file does carry an alpha mask, but pfFlags 0x40 lacks the alpha bit.
        // The reader must then report a mask of 0 and alpha 255 rather than the stored 4.
        DdsMasks kept = c.masks;
        if (!(c.pfFlags & 1))
            kept.a = 0; // without the alpha flag the alpha mask is not one
        EXPECT_EQ(read.value->masks, kept) << c.what;
    }
}

// A packed level answers as its decoded picture does: every pixel picked one by one, in any
// order of rows and columns, and whether it is opaque.
TEST(Dds, PackedLevelsGiveTheirDecodedPixels) {
    // BC1 turns pixels with alpha below 128 into transparent black.
    RgbaImage holes = ramp(10, 7, false);
    // Pixel (9, 6) lies in the block covering columns 8 to 11 and rows 4 to 7, of which a 10 x 7
    // picture has only columns 8 and 9 and rows 4 to 6.
    holes.pixel(9, 6)[3] = 0; // in a block cut short on both sides
    RgbaImage opaqueEdge = ramp(10, 7, false);
    const struct {
        const char* what;
        DdsFormat format;
        RgbaImage image;
        // The expected answer is about the stored data, not the source picture: the 24-bit case
        // starts from a ramp with alpha, but the file has no room for it, so the level is opaque.
        bool opaque;
    } cases[] = {
        {"BC1", DdsFormat::Bc1, opaqueEdge, true},
        {"BC1 with a hole", DdsFormat::Bc1, holes, false},
        {"BC3 with alpha", DdsFormat::Bc3, ramp(6, 5), false},
        {"BC3 opaque", DdsFormat::Bc3, ramp(5, 9, false), true},
        {"24-bit", DdsFormat::Rgb24, ramp(3, 4), true},
        {"32-bit with alpha", DdsFormat::Rgba32, ramp(4, 3), false},
        {"32-bit opaque", DdsFormat::Rgba32, ramp(4, 3, false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = writeDds(flat(c.format, {c.image}));
        ASSERT_TRUE(file);
        // readDdsStored() hands over the bytes still packed, with the format and masks needed to
        // decode them. Those three together make up a DdsPackedLevel.
        auto stored = readDdsStored(*file.value);
        ASSERT_TRUE(stored);
        DdsPackedLevel packed;
        packed.format = stored.value->format;
        packed.masks = stored.value->masks;
        packed.level = stored.value->faces[0][0];
        const RgbaImage decoded = packed.decode();
        // Two routes must meet here: decoding the stored level and reading the file straight to
        // pixels.
        EXPECT_EQ(decoded, readDds(*file.value).value->faces[0][0]);
        EXPECT_EQ(packed.opaque(), c.opaque);

        DdsLevelSampler sampler(packed);
        std::vector<int> columns;
        // For a width of 10 this asks for columns 9, 7, 5, 3, 1 and then 0 to 9, so some columns
        // repeat and the order turns round within one call.
        for (int x = decoded.width - 1; x >= 0; x -= 2) // backwards, and again forwards
            columns.push_back(x);
        for (int x = 0; x < decoded.width; ++x)
            columns.push_back(x);
        std::vector<std::uint32_t> row(columns.size());
        // Rows jump to the end, go back, repeat and return to the first, so anything the sampler
        // keeps between calls must not leak into the wrong row. Rows 1 and 2 need a height of at
        // least 3, which every case above has.
        for (int y : {0, decoded.height - 1, 1, 2, 2, 0}) {
            sampler.readRow(y, columns.data(), int(columns.size()), row.data());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const std::uint8_t* p = decoded.pixel(columns[i], y);
                // The sampler packs a pixel as alpha, red, green, blue from the top byte down,
                // while decoded pixels lie as R, G, B, A bytes. So 10, 20, 30, 255 becomes
                // 0xFF0A141E.
                EXPECT_EQ(row[i], std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 |
                                      std::uint32_t(p[1]) << 8 | p[2])
                    << columns[i] << ", " << y;
            }
        }
    }
    // A 24-bit pixel with an alpha mask: alpha 0x5 of 0xF is not opaque.
    Header h;
    h.width = h.height = 1;
    h.bits = 24;
    h.pfFlags = 0x41;
    h.masks = {0xFF0000, 0xFF00, 0xF0, 0x0F};
    // The bytes read as 0x010205: red 1, green 2, the blue nibble 0 and the alpha nibble 5. Four
    // bits scale to a byte as 5 * 255 / 15 = 85.
    const auto stored = readDdsStored(h.bytes() + std::vector<std::uint8_t>{0x05, 0x02, 0x01});
    ASSERT_TRUE(stored);
    const DdsPackedLevel alpha24{stored.value->format, stored.value->masks,
                                 stored.value->faces[0][0]};
    EXPECT_EQ(alpha24.decode().pixel(0, 0)[3], 85);
    EXPECT_FALSE(alpha24.opaque());
    // A picture kept uncompressed gives itself back.
    const DdsPackedLevel kept = DdsPackedLevel::fromRgba(ramp(5, 3));
    EXPECT_EQ(kept.decode(), ramp(5, 3));
    EXPECT_FALSE(kept.opaque());
    EXPECT_TRUE(DdsPackedLevel().empty());
}

// Pixels picked a few a block, as a picture drawn much smaller takes them, or most of every
// block, are those of the decoded blocks: every BC1 block kind, from bytes of every value.
TEST(Dds, PickedPixelsOfBc1BlocksAreTheDecodedOnes) {
    DdsPackedLevel packed;
    packed.format = DdsFormat::Bc1;
    // 62 columns need 16 blocks, and the last of them has only columns 60 and 61 inside the
    // picture.
    packed.level.width = 62; // the last column of blocks is cut short
    packed.level.height = 64;
    // The pitch counts bytes in a row of blocks, not of pixels: 16 blocks of 8 bytes.
    packed.level.rowPitch = 16 * 8;
    std::uint32_t state = 12345;
    for (int n = 0; n < 16 * 16 * 8; ++n) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every machine.
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a few
        // steps.
        state = state * 1103515245u + 12345u;
        packed.level.bytes.push_back(std::uint8_t(state >> 16));
    }
    // Both colour modes occur, and the transparent index in the three-colour one.
    const RgbaImage decoded = packed.decode();
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector instructions" : "one by one");
        // Set before the sampler is built, so the setting already holds if the choice is made in
        // its constructor. Both passes compare with the same decoded picture.
        allowProcessorExtras(vectors);
        DdsLevelSampler sampler(packed);
        // Step 1 takes whole blocks, while 5 and 7 take at most one pixel of a block in a row. An
        // odd step also wanders through the block: step 3 from 0 hits offsets 0, 3, 2, 1.
        for (const int step : {1, 2, 3, 5, 7}) {
            for (int start = 0; start < step; ++start) {
                std::vector<int> columns;
                for (int x = start; x < decoded.width; x += step)
                    columns.push_back(x);
                std::vector<std::uint32_t> row(columns.size());
                // Rows go up by two from start, so even starts cover the even rows and odd starts
                // the odd ones. The same sampler then returns to the top for the next start.
                for (int y = start; y < decoded.height; y += 2) {
                    sampler.readRow(y, columns.data(), int(columns.size()), row.data());
                    for (std::size_t i = 0; i < columns.size(); ++i) {
                        const std::uint8_t* p = decoded.pixel(columns[i], y);
                        ASSERT_EQ(row[i], std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 |
                                              std::uint32_t(p[1]) << 8 | p[2])
                            << columns[i] << ", " << y << " step " << step;
                    }
                }
            }
        }
    }
    // The loop ends with the extras switched off, and the tests that run after this one should not
    // inherit that.
    allowProcessorExtras(true);
}

// A BC1 level is opaque unless a pixel inside it takes the transparent index: flat blocks (the
// first colour equal to the second) hold it too, and a block cut short by the level's edge may
// hold it in pixels beyond the edge.
TEST(Dds, Bc1OpacityLooksAtThePixelsInsideTheLevel) {
    std::uint32_t state = 777;
    // Gives a number from 0 to below - 1, so below must not be 0. The low 8 bits are dropped first
    // because they vary least.
    const auto next = [&](std::uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    // 8 x 8 fills its blocks, 6 x 7 cuts them on both sides, 3 x 2 is less than one block, and 9 x
    // 4 leaves a single column in its third block.
    for (const auto& [width, height] : {std::pair{8, 8}, {6, 7}, {3, 2}, {9, 4}}) {
        // Rounds up to whole blocks: 9 x 4 gives (9 + 3) / 4 = 3 across and 1 down, so 3 blocks.
        const int blocksX = (width + 3) / 4, blocks = blocksX * ((height + 3) / 4);
        for (int trial = 0; trial < 64; ++trial) {
            DdsPackedLevel packed;
            packed.format = DdsFormat::Bc1;
            packed.level.width = width;
            packed.level.height = height;
            packed.level.rowPitch = std::size_t(blocksX) * 8;
            // Four-colour blocks with every index, and one three-colour block (flat or not)
            // whose one pixel takes index 3.
            for (int n = 0; n < blocks; ++n) {
                // c0 is the high byte of the first colour, at least 0x80, and the second colour's
                // high byte is drawn below it. The first colour is thus strictly greater, which
                // selects four-colour mode, where any index is opaque.
                const std::uint8_t c0 = std::uint8_t(0x80 + next(0x80));
                packed.level.bytes.insert(packed.level.bytes.end(),
                                          {0, c0, 0, std::uint8_t(next(c0)),
                                           std::uint8_t(next(256)), std::uint8_t(next(256)),
                                           std::uint8_t(next(256)), std::uint8_t(next(256))});
            }
            std::uint8_t* three = &packed.level.bytes[8 * std::size_t(next(std::uint32_t(blocks)))];
            three[0] = three[2] = 0;
            three[1] = std::uint8_t(next(0x7f));
            // Adds 0 or 1, so the second colour is equal to the first (a flat block) or greater.
            // Either way the block is in three-colour mode, where index 3 means transparent. The
            // sum is at most 0x7F, so it cannot wrap.
            three[3] = std::uint8_t(three[1] + next(2));
            std::fill(three + 4, three + 8, 0);
            const std::uint32_t pixel = next(16);
            // Indices take two bits each, four to a byte and one byte to a row. Pixel 9 is row 2,
            // column 1: byte 4 + 2 = 6 gets 3 << 2 = 0x0C.
            three[4 + pixel / 4] = std::uint8_t(3 << (2 * (pixel % 4)));

            const RgbaImage decoded = packed.decode();
            bool opaque = true;
            // Only pixels inside the level count. In a 3 x 2 level, pixel 9 of the block sits in
            // row 2, is never visited, and the level stays opaque.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    opaque = opaque && decoded.pixel(x, y)[3] == 255;
            EXPECT_EQ(packed.opaque(), opaque) << width << " x " << height << " trial " << trial;
        }
    }
}

TEST(Dds, Dx10ExtensionIsDetected) {
    const RgbaImage top = ramp(8, 4);
    // Block data made by our own writer, behind a DX10 header instead of a FourCC.
    const auto bc3 = writeDds(flat(DdsFormat::Bc3, {top}));
    ASSERT_TRUE(bc3);
    // Drops the 128 bytes of header to leave the bare blocks, two of 16 bytes for 8 x 4.
    const std::vector<std::uint8_t> bc3Blocks(bc3.value->begin() + 128, bc3.value->end());

    Header h;
    h.dx10 = true;
    h.width = 8;
    h.height = 4;
    h.dxgi = 77;
    auto read = readDds(h.bytes() + bc3Blocks);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->format, DdsFormat::Bc3);
    EXPECT_EQ(read.value->dxgiFormat, 77u);
    EXPECT_LE(maxDifference(read.value->faces[0][0], top), 20);

    h.dxgi = 28; // R8G8B8A8, bytes as they are
    read = readDds(h.bytes() + top.rgba);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->faces[0][0], top);

    h.dxgi = 87; // B8G8R8A8
    // Swapping red and blue in the file must cancel out in the reader, so the result is compared
    // with the unswapped picture.
    std::vector<std::uint8_t> bgra = top.rgba;
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    read = readDds(h.bytes() + bgra);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->faces[0][0], top);

    // A cube map by the misc flag: six faces of 4 x 4 RGBA.
    h.dxgi = 28;
    h.width = h.height = 4;
    // arraySize stays 1 although six faces follow: the array counts whole cubes, not faces.
    h.misc = 0x4;
    std::vector<std::uint8_t> faces;
    for (int f = 0; f < kCubeFaces; ++f) {
        const RgbaImage face = solid(4, 4, std::uint8_t(f * 40), 0, 0);
        faces.insert(faces.end(), face.rgba.begin(), face.rgba.end());
    }
    read = readDds(h.bytes() + faces);
    ASSERT_TRUE(read) << read.error;
    ASSERT_TRUE(read.value->cubeMap);
    ASSERT_EQ(read.value->faces.size(), std::size_t(kCubeFaces));
    // Red is 40 times the face number, so the last face must give 5 * 40 = 200. Its last pixel
    // also shows that the reader reached the end of the data.
    EXPECT_EQ(read.value->faces[5][0].pixel(3, 3)[0], 200);
}

TEST(Dds, MalformedFilesAreRefusedWithAReason) {
    // These 64 bytes are exactly what the default header asks for, so a case using them with a
    // small change is refused for its header and not for lack of data.
    const std::vector<std::uint8_t> pixels(4 * 4 * 4, 7);
    struct Case {
        const char* what;
        Header header;
        std::vector<std::uint8_t> data;
        // Must occur somewhere in the error text. This ties a refusal to the intended check, since
        // another check might refuse the same file first.
        const char* reason;
    } cases[] = {
        {"zero width",
         [] {
             Header h;
             h.width = 0;
             return h;
         }(),
         pixels, "width"},
        {"zero height",
         [] {
             Header h;
             h.height = 0;
             return h;
         }(),
         pixels, "width"},
        {"huge side",
         [] {
             Header h;
             h.width = 1u << 20;
             return h;
         }(),
         pixels, "width"},
        {"too many mips",
         [] {
             Header h;
             // A 4 x 4 picture halves to 2 x 2 and 1 x 1, so three levels are the most it can
             // have.
             h.mips = 4;
             return h;
         }(),
         pixels, "mip count"},
        {"volume",
         [] {
             Header h;
             h.caps2 = 0x200000;
             return h;
         }(),
         pixels, "volume"},
        {"partial cube",
         [] {
             Header h;
             // Marks a cube map but names only one face; the complete cubes further down use
             // 0xFC00, which sets six face bits.
             h.caps2 = 0x200 | 0x400;
             return h;
         }(),
         pixels, "six faces"},
        {"DXT2",
         [] {
             Header h;
             h.pfFlags = 0x4;
             h.fourCC = fourCC("DXT2");
             return h;
         }(),
         pixels, "FourCC"},
        {"16 bits",
         [] {
             Header h;
             h.bits = 16;
             return h;
         }(),
         pixels, "bit count"},
        {"24-bit mask past the pixel",
         [] {
             Header h;
             h.bits = 24;
             // The mask covers bits 24 to 31, while a 24-bit pixel ends at bit 23.
             h.masks.a = 0xFF000000;
             h.pfFlags = 0x41;
             return h;
         }(),
         pixels, "mask"},
        {"no format",
         [] {
             Header h;
             h.pfFlags = 0;
             return h;
         }(),
         pixels, "neither"},
        {"level 0 short", Header(), std::vector<std::uint8_t>(63, 0), "level 0 of face 0"},
        {"level 2 short",
         [] {
             Header h;
             // The levels need 64, 16 and 4 bytes. The data below stops one byte short of the
             // last, so the error has to name level 2.
             h.mips = 3;
             return h;
         }(),
         std::vector<std::uint8_t>(64 + 16 + 3, 0), "level 2 of face 0"},
        {"cube face 5 short",
         [] {
             Header h;
             // Five full faces of 64 bytes and 10 bytes of the sixth follow, so faces 0 to 4 must
             // pass and the error must name face 5.
             h.caps2 = 0x200 | 0xFC00;
             return h;
         }(),
         std::vector<std::uint8_t>(64 * 5 + 10, 0), "level 0 of face 5"},
        {"cube not square",
         [] {
             Header h;
             h.height = 2;
             h.caps2 = 0x200 | 0xFC00;
             return h;
         }(),
         std::vector<std::uint8_t>(1000, 0), "square"},
        {"DXGI float",
         [] {
             Header h;
             h.dx10 = true;
             h.dxgi = 2;
             return h;
         }(),
         pixels, "DXGI"},
        {"DX10 array",
         [] {
             Header h;
             h.dx10 = true;
             h.arraySize = 2;
             return h;
         }(),
         pixels, "arrays"},
        {"DX10 3-D",
         [] {
             Header h;
             h.dx10 = true;
             h.dimension = 4;
             return h;
         }(),
         pixels, "2-D"},
    };
    for (const auto& c : cases) {
        const auto read = readDds(c.header.bytes() + c.data);
        ASSERT_FALSE(read) << c.what;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.what << ": " << read.error;
    }

    auto good = Header().bytes() + pixels;
    auto bad = good;
    bad[0] = 'X';
    EXPECT_FALSE(readDds(bad));
    // Starts again from the good bytes, so the header size is the only thing wrong and the broken
    // magic cannot cause the refusal.
    bad = good;
    bad[4] = 123;
    EXPECT_FALSE(readDds(bad));
    EXPECT_FALSE(readDds({}));
}

TEST(Dds, EveryTruncationIsRefused) {
    DdsImage cube;
    cube.format = DdsFormat::Bc1;
    cube.cubeMap = true;
    for (int f = 0; f < kCubeFaces; ++f)
        cube.faces.push_back(chain(ramp(8, 8), 4));
    const auto written = writeDds(cube);
    ASSERT_TRUE(written);
    const std::vector<std::uint8_t>& bytes = *written.value;
    // The whole file must be accepted first; otherwise the loop would pass for a file that was
    // never readable.
    ASSERT_TRUE(readDds(bytes));
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(readDds(std::span(bytes.data(), n))) << n;
}

// A reader that wants the first level alone still has the whole layout checked, and finds where
// every level lies in the file.
TEST(Dds, StoredLevelsKeptOrLeftInPlace) {
    const auto written = writeDds(flat(DdsFormat::Bc1, chain(ramp(16, 8, false), 5)));
    ASSERT_TRUE(written);
    const std::vector<std::uint8_t>& bytes = *written.value;
    const auto all = readDdsStored(bytes);
    ASSERT_TRUE(all);
    // keep is the number of leading levels whose bytes are copied out. With 1, level 0 has its
    // bytes and levels 1 to 4 come back empty, but with their size and offset filled in.
    for (const int keep : {0, 1, 3}) {
        SCOPED_TRACE(keep);
        const auto some = readDdsStored(bytes, keep);
        ASSERT_TRUE(some) << some.error;
        ASSERT_EQ(some.value->faces[0].size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            const DdsStoredLevel& got = some.value->faces[0][i];
            const DdsStoredLevel& whole = all.value->faces[0][i];
            EXPECT_EQ(got.width, whole.width);
            EXPECT_EQ(got.offset, whole.offset);
            // The offset counts from the start of the file, header included, so a caller can fetch
            // a level left in place from the original bytes.
            EXPECT_TRUE(std::equal(whole.bytes.begin(), whole.bytes.end(),
                                   bytes.begin() + std::ptrdiff_t(whole.offset)));
            EXPECT_EQ(got.bytes.empty(), int(i) >= keep) << i;
            if (!got.bytes.empty()) {
                EXPECT_EQ(got.bytes, whole.bytes) << i;
            }
        }
        // One missing byte belongs to the smallest level, which none of these keep values copies,
        // yet the file must still be refused.
        EXPECT_FALSE(readDdsStored(std::span(bytes.data(), bytes.size() - 1), keep));
    }
}

TEST(Dds, WriterRefusesShapesAFileCannotHold) {
    struct Case {
        const char* what;
        DdsImage image;
        const char* reason;
    } cases[] = {
        {"no faces", DdsImage(), "one face"},
        {"empty level", flat(DdsFormat::Bc1, {RgbaImage()}), "level 0"},
        {"level 1 not half", flat(DdsFormat::Rgba32, {ramp(8, 8), ramp(3, 4)}), "level 1"},
        {"too many levels", flat(DdsFormat::Rgba32, {ramp(1, 1), ramp(1, 1)}), "halve"},
        {"pixels missing",
         [] {
             RgbaImage broken(4, 4);
             // The picture still claims 4 x 4 but holds 10 of its 64 bytes, so a writer trusting
             // the size alone would read past the buffer.
             broken.rgba.resize(10);
             return flat(DdsFormat::Bc3, {broken});
         }(),
         "level 0"},
        {"cube with one face",
         [] {
             DdsImage d = flat(DdsFormat::Bc1, {ramp(4, 4)});
             d.cubeMap = true;
             return d;
         }(),
         "six faces"},
        {"cube not square",
         [] {
             DdsImage d;
             d.cubeMap = true;
             d.faces.assign(kCubeFaces, {ramp(4, 2)});
             return d;
         }(),
         "square"},
        {"faces differ in levels",
         [] {
             DdsImage d;
             d.cubeMap = true;
             d.faces.assign(kCubeFaces, chain(ramp(4, 4), 2));
             // Face 3 is left with one level and the others with two, so a check of the first two
             // faces alone would miss it.
             d.faces[3].pop_back();
             return d;
         }(),
         "same number"},
    };
    for (const auto& c : cases) {
        const auto written = writeDds(c.image);
        ASSERT_FALSE(written) << c.what;
        EXPECT_NE(written.error.find(c.reason), std::string::npos)
            << c.what << ": " << written.error;
    }
}
