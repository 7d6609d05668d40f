#include "platform/image/Bmp.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <cstdint>
#include <vector>

using namespace platform::image;

// Cases name only the fields they set; GCC 12 warns about the others even when designated.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BMP file built field by field. Rows are given in file order, without padding.
struct BmpSpec {
    std::uint32_t headerSize = 40; // 12, 40, 108 or 124
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> palette;   // 0x00RRGGBB
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
    std::vector<Bytes> rows;
    Bytes packed; // run-length data, stored as it stands after the palette
};

Bytes build(const BmpSpec& s) {
    Bytes b{'B', 'M'};
    put32(b, 0); // file size: readers do not rely on it
    put32(b, 0);
    put32(b, 0); // data offset, patched below
    put32(b, s.headerSize);
    if (s.headerSize == 12) {
        put16(b, std::uint32_t(s.width));
        put16(b, std::uint32_t(s.height));
        put16(b, 1);
        put16(b, std::uint32_t(s.bits));
    } else {
        put32(b, std::uint32_t(s.width));
        put32(b, std::uint32_t(s.height));
        put16(b, 1);
        put16(b, std::uint32_t(s.bits));
        put32(b, s.compression);
        put32(b, 0);
        put32(b, 2835);
        put32(b, 2835);
        put32(b, s.coloursUsed);
        put32(b, 0);
        if (s.headerSize > 40) {
            for (std::uint32_t m : s.masks)
                put32(b, m);
            b.resize(14 + s.headerSize, 0);
        } else if (s.compression == 3) {
            for (std::uint32_t m : s.masks)
                put32(b, m);
        }
    }
    for (std::uint32_t c : s.palette) {
        b.push_back(std::uint8_t(c));
        b.push_back(std::uint8_t(c >> 8));
        b.push_back(std::uint8_t(c >> 16));
        if (s.headerSize != 12)
            b.push_back(0);
    }
    const std::uint32_t offset = std::uint32_t(b.size());
    b[10] = std::uint8_t(offset);
    b[11] = std::uint8_t(offset >> 8);
    for (const Bytes& row : s.rows) {
        b.insert(b.end(), row.begin(), row.end());
        b.resize(b.size() + (4 - row.size() % 4) % 4, 0);
    }
    b.insert(b.end(), s.packed.begin(), s.packed.end());
    return b;
}

// 32-bit pixels as a row's bytes.
Bytes pixels32(std::initializer_list<std::uint32_t> pixels) {
    Bytes row;
    for (std::uint32_t p : pixels)
        put32(row, p);
    return row;
}

std::uint32_t colour(const Bitmap24& b, int x, int y) {
    const std::uint8_t* p = b.pixel(x, y);
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Pixels of the image, top row first, as 0x00RRGGBB.
std::vector<std::uint32_t> colours(const Bitmap24& b) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            out.push_back(colour(b, x, y));
    return out;
}

TEST(Bmp, ReadsEveryTakenFormat) {
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"1-bit, bottom-up, 9 wide",
         {.width = 9,
          .height = 2,
          .bits = 1,
          .palette = {0x102030, 0xA0B0C0},
          .rows = {{0x80, 0x80}, {0x01, 0x00}}},
         {0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0xA0B0C0,
          0x102030, //
          0xA0B0C0, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030, 0x102030,
          0xA0B0C0}},
        {"4-bit, three colours used, index past them is black",
         {.width = 3,
          .height = 1,
          .bits = 4,
          .coloursUsed = 3,
          .palette = {0x000001, 0x000002, 0x000003},
          .rows = {{0x21, 0xF0}}},
         {0x000003, 0x000002, 0x000000}},
        {"8-bit, top-down",
         {.width = 2,
          .height = -2,
          .bits = 8,
          .coloursUsed = 4,
          .palette = {0x111111, 0x222222, 0x333333, 0x444444},
          .rows = {{0, 1}, {2, 3}}},
         {0x111111, 0x222222, 0x333333, 0x444444}},
        {"8-bit with the old 12-byte header",
         {.headerSize = 12,
          .width = 2,
          .height = 1,
          .bits = 8,
          .palette = std::vector<std::uint32_t>(256, 0x123456),
          .rows = {{0, 255}}},
         {0x123456, 0x123456}},
        {"24-bit, bottom-up, padded rows",
         {.width = 1, .height = 2, .bits = 24, .rows = {{1, 2, 3}, {4, 5, 6}}},
         {0x060504, 0x030201}},
        {"32-bit plain: the fourth byte is not a colour",
         {.width = 2, .height = 1, .bits = 32, .rows = {{1, 2, 3, 0xFF, 4, 5, 6, 0}}},
         {0x030201, 0x060504}},
        {"32-bit with masks after the header",
         {.width = 1,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
          .rows = {{0x11, 0x22, 0x33, 0x44}}},
         {0x112233}},
        {"32-bit with masks inside a version 5 header",
         {.headerSize = 124,
          .width = 1,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
          .rows = {{0x11, 0x22, 0x33, 0x44}}},
         {0x443322}},
        {"24-bit with a version 4 header",
         {.headerSize = 108, .width = 1, .height = 1, .bits = 24, .rows = {{9, 8, 7}}},
         {0x070809}},
        // A 5 or 6-bit channel widens by repeating its bits, so its largest value reads 255.
        {"16-bit plain is 5-5-5; the top bit is not a colour",
         {.width = 4,
          .height = 1,
          .bits = 16,
          .rows = {{0x00, 0x7C, 0xE0, 0x83, 0xFF, 0x7F, 0x10, 0x42}}},
         {0xFF0000, 0x00FF00, 0xFFFFFF, 0x848484}},
        {"16-bit 5-6-5 with masks after the header, top-down",
         {.width = 2,
          .height = -2,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .rows = {{0x1F, 0x00, 0xE0, 0x07}, {0xFF, 0xFF, 0x00, 0x84}}},
         {0x0000FF, 0x00FF00, 0xFFFFFF, 0x848200}},
        {"16-bit 4-4-4 inside a version 4 header",
         {.headerSize = 108,
          .width = 1,
          .height = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0x0F00, 0x00F0, 0x000F},
          .rows = {{0x5F, 0x0A}}},
         {0xAA55FF}},
        // Channels wider than 8 bits keep their top 8 bits; narrower ones widen as in 16 bits.
        {"32-bit 10-10-10 with masks after the header",
         {.width = 5,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
          .rows = {pixels32(
              {0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF, 512u << 20 | 256u << 10 | 3u})}},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x804000}},
        {"32-bit 5-5-5 reads as a 16-bit file",
         {.width = 4,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0x001F},
          .rows = {pixels32({0xFFFF7C00, 0x03E0, 0x001F, 0x4210})}},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x848484}},
        {"32-bit 16-8-8, top-down",
         {.width = 1,
          .height = -1,
          .bits = 32,
          .compression = 3,
          .masks = {0xFFFF0000, 0x0000FF00, 0x000000FF},
          .rows = {pixels32({0x80FF1234})}},
         {0x801234}},
        // The 52 and 56-byte headers hold the masks (and the alpha mask) themselves.
        {"32-bit 10-10-10 inside a 52-byte header",
         {.headerSize = 52,
          .width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
          .rows = {pixels32({0x3FF003FF, 0x000FFC00})}},
         {0xFF00FF, 0x00FF00}},
        {"32-bit 10-10-10 inside a 56-byte header",
         {.headerSize = 56,
          .width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
          .rows = {pixels32({0xC0000000, 0x3FFFFFFF})}},
         {0x000000, 0xFFFFFF}},
        {"16-bit 5-6-5 inside a 52-byte header",
         {.headerSize = 52,
          .width = 2,
          .height = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .rows = {{0x00, 0xF8, 0x10, 0x84}}},
         {0xFF0000, 0x848284}},
        {"24-bit with a 56-byte header",
         {.headerSize = 56, .width = 1, .height = 1, .bits = 24, .rows = {{9, 8, 7}}},
         {0x070809}},
        {"8-bit with a 52-byte header",
         {.headerSize = 52,
          .width = 2,
          .height = 1,
          .bits = 8,
          .coloursUsed = 2,
          .palette = {0x102030, 0x405060},
          .rows = {{1, 0}}},
         {0x405060, 0x102030}},
        // Bottom row: a run of two 1s, then the end of the line; top row: three pixels stored
        // as they are (padded to a word), a run of one 0, the end of the picture.
        {"8-bit run-length",
         {.width = 4,
          .height = 2,
          .bits = 8,
          .compression = 1,
          .coloursUsed = 4,
          .palette = {0x000010, 0x000020, 0x000030, 0x000040},
          .packed = {2, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 0, 0, 1}},
         {0x000030, 0x000040, 0x000020, 0x000010, //
          0x000020, 0x000020, 0x000010, 0x000010}},
        {"4-bit run-length with a jump",
         {.width = 5,
          .height = 2,
          .bits = 4,
          .compression = 2,
          .coloursUsed = 3,
          .palette = {0x000000, 0x0000A0, 0x00B000},
          // Bottom row: five pixels alternating 1 and 2, the end of the line; then a jump of
          // two columns and one 1 at (2, top).
          .packed = {5, 0x12, 0, 0, 0, 2, 2, 0, 1, 0x10, 0, 1}},
         {0x000000, 0x000000, 0x0000A0, 0x000000, 0x000000, //
          0x0000A0, 0x00B000, 0x0000A0, 0x00B000, 0x0000A0}},
        // Runs that reach the end of the last row need no end mark; an early end mark leaves
        // the rest at entry 0 on purpose.
        {"8-bit run-length ending with its last row",
         {.width = 4,
          .height = 2,
          .bits = 8,
          .compression = 1,
          .coloursUsed = 4,
          .palette = {0x000010, 0x000020, 0x000030, 0x000040},
          .packed = {2, 1, 0, 0, 4, 3}},
         {0x000040, 0x000040, 0x000040, 0x000040, //
          0x000020, 0x000020, 0x000010, 0x000010}},
        {"8-bit run-length ended early by its end mark",
         {.width = 4,
          .height = 2,
          .bits = 8,
          .compression = 1,
          .coloursUsed = 4,
          .palette = {0x000010, 0x000020, 0x000030, 0x000040},
          .packed = {2, 1, 0, 1}},
         {0x000010, 0x000010, 0x000010, 0x000010, //
          0x000020, 0x000020, 0x000010, 0x000010}},
    };
    for (const Case& c : cases) {
        const BmpReadResult r = readBmp(build(c.spec));
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        EXPECT_EQ(r.image->bitsPerPixel, c.spec.bits) << c.name;
        EXPECT_EQ(r.image->pixels.width, c.spec.width) << c.name;
        EXPECT_EQ(r.image->pixels.height, std::abs(c.spec.height)) << c.name;
        EXPECT_EQ(colours(r.image->pixels), c.pixels) << c.name;
    }
}

// Forms that ImageMagick reads but does not write, made by hand: ImageMagick reads the same
// colours from them (within one step: it rounds a 10-bit channel, the reader keeps its top bits).
TEST(Bmp, HandMadeFormsReadAsImageMagickReadsThem) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Bytes tenBits;
    for (std::uint32_t i = 0; i < 8; ++i)
        put32(tenBits, (1023 - 131 * i) << 20 | (3 + 145 * i) << 10 | (517 + 61 * i));
    const auto tenBitFile = [&](std::uint32_t headerSize) {
        return BmpSpec{.headerSize = headerSize,
                       .width = 4,
                       .height = 2,
                       .bits = 32,
                       .compression = 3,
                       .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                       .rows = {Bytes(tenBits.begin(), tenBits.begin() + 16),
                                Bytes(tenBits.begin() + 16, tenBits.end())}};
    };
    const struct {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"10-10-10 after a 40-byte header", tenBitFile(40)},
        {"10-10-10 inside a 52-byte header", tenBitFile(52)},
        {"10-10-10 inside a 56-byte header", tenBitFile(56)},
        {"24-bit with a 56-byte header",
         {.headerSize = 56,
          .width = 2,
          .height = 1,
          .bits = 24,
          .rows = {{9, 8, 7, 200, 100, 50}}}},
        {"8-bit with a 52-byte header",
         {.headerSize = 52,
          .width = 3,
          .height = 1,
          .bits = 8,
          .coloursUsed = 2,
          .palette = {0x102030, 0x405060},
          .rows = {{1, 0, 1}}}},
    };
    platform::testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = build(c.spec);
        for (int i = 0; i < 4; ++i) // ImageMagick checks the file size
            file[2 + std::size_t(i)] = std::uint8_t(file.size() >> (8 * i));
        dir.write("hand.bmp",
                  std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
        QProcess process;
        process.start(convert,
                      {QString::fromStdString(dir.str() + "/hand.bmp"), "-depth", "8", "rgb:-"});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray rgb = process.readAllStandardOutput();

        const BmpReadResult r = readBmp(file);
        ASSERT_TRUE(r) << r.error;
        const Bitmap24& read = r.image->pixels;
        ASSERT_EQ(std::size_t(rgb.size()), read.bgr.size());
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int theirs = std::uint8_t(rgb[(y * read.width + x) * 3 + ch]);
                    EXPECT_NEAR(read.pixel(x, y)[2 - ch], theirs, 1) << x << "," << y;
                }
    }
}

TEST(Bmp, RefusesWhatItCannotRead) {
    const BmpSpec good{.width = 3,
                       .height = 2,
                       .bits = 24,
                       .rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    ASSERT_TRUE(readBmp(build(good)));
    const Bytes goodBytes = build(good);
    auto with = [&](auto change) {
        BmpSpec s = good;
        change(s);
        return build(s);
    };
    auto cut = [&](std::size_t size) { return Bytes(goodBytes.begin(), goodBytes.begin() + size); };
    auto runLength = [&](int bits, Bytes packed) {
        return with([&](BmpSpec& s) {
            s.bits = bits;
            s.compression = bits == 8 ? 1 : 2;
            s.palette.assign(std::size_t(1) << bits, 0);
            s.rows.clear();
            s.packed = packed;
        });
    };
    auto patched = [&](std::size_t at, std::uint8_t v) {
        Bytes b = goodBytes;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"wrong magic", patched(1, 'A')},
        {"header size between core and info", patched(14, 20)},
        {"header longer than the file", patched(14, 200)},
        {"cut inside the header", cut(30)},
        {"2 bits", with([](BmpSpec& s) { s.bits = 2; })},
        {"8-bit run-length on 24 bits", with([](BmpSpec& s) { s.compression = 1; })},
        {"4-bit run-length on 8 bits", with([](BmpSpec& s) {
             s.bits = 8;
             s.compression = 2;
             s.palette.assign(256, 0);
         })},
        {"run-length claiming 2^31 pixels", with([](BmpSpec& s) {
             s.bits = 8;
             s.compression = 1;
             s.width = s.height = 46341;
             s.palette.assign(256, 0);
             s.rows.clear();
             s.packed = {0, 1};
         })},
        {"run-length stored top-down", with([](BmpSpec& s) {
             s.bits = 8;
             s.compression = 1;
             s.height = -2;
             s.palette.assign(256, 0);
             s.rows.clear();
             s.packed = {3, 0, 0, 1};
         })},
        // Run-length data that ends before an end mark and before the last row is complete:
        // the pixels never reached are lost as surely as a plain file's missing rows.
        {"run-length runs end before the last row", runLength(8, {3, 1, 0, 0})},
        {"run-length cut inside the last row", runLength(8, {3, 1, 0, 0, 2, 1})},
        {"run-length cut inside stored pixels", runLength(8, {3, 1, 0, 0, 0, 3, 1, 2})},
        {"run-length cut inside a jump", runLength(8, {3, 1, 0, 0, 0, 2, 1})},
        {"run-length cut inside a command", runLength(8, {3, 1, 0, 0, 3})},
        {"4-bit run-length cut inside stored pixels", runLength(4, {3, 0x11, 0, 0, 0, 3, 0x12})},
        {"run-length without any runs", runLength(8, {})},
        {"bit fields on 24 bits", with([](BmpSpec& s) { s.compression = 3; })},
        // Pixels where the masks should be, and the masks cut off.
        {"16-bit bit-field masks cut short",
         [&] {
             Bytes b = with([](BmpSpec& s) {
                 s.width = 1;
                 s.bits = 16;
                 s.compression = 3;
                 s.rows = {{0, 0}, {0, 0}};
             });
             b[10] = 54;
             b.resize(60);
             return b;
         }()},
        {"pixel data inside a 52-byte header",
         [&] {
             Bytes b = with([](BmpSpec& s) { s.headerSize = 52; });
             b[10] = 20;
             return b;
         }()},
        {"zero width", with([](BmpSpec& s) { s.width = 0; })},
        {"zero height", with([](BmpSpec& s) { s.height = 0; })},
        {"negative width", with([](BmpSpec& s) { s.width = -3; })},
        {"last pixel missing", cut(goodBytes.size() - 4)},
        {"data offset past the end", patched(11, 0xFF)},
        {"huge size in a small file", with([](BmpSpec& s) { s.width = s.height = 0x7FFFFFFF; })},
        {"height that cannot be negated", with([](BmpSpec& s) { s.height = INT32_MIN; })},
        {"palette cut short", with([](BmpSpec& s) {
             s.bits = 8;
             s.rows.clear();
             s.palette = {1, 2, 3};
         })},
    };
    for (const Case& c : cases) {
        const BmpReadResult r = readBmp(c.bytes);
        EXPECT_FALSE(r) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

TEST(Bmp, Writes24BitFilesBottomUpWithPaddedRows) {
    Bitmap24 b(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = std::uint8_t(10 * y + x);
            p[1] = 100;
            p[2] = 200;
        }
    const Bytes file = writeBmp24(b);
    const std::size_t stride = 12; // 9 bytes of pixels, 3 of padding
    ASSERT_EQ(file.size(), 54 + 2 * stride);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[2], 54 + 2 * stride); // file size
    EXPECT_EQ(file[10], 54);             // data offset
    EXPECT_EQ(file[28], 24);             // bit count
    // The bottom row is stored first.
    EXPECT_EQ(file[54], 10);
    EXPECT_EQ(file[54 + stride], 0);
    EXPECT_EQ(file[54 + 9], 0);

    const BmpReadResult r = readBmp(file);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->bitsPerPixel, 24);
    EXPECT_EQ(r.image->pixels.width, 3);
    EXPECT_EQ(r.image->pixels.bgr, b.bgr);
}

TEST(Bmp, Writes1BitFilesWithTheirPalette) {
    Bitmap1 b(10, 2);
    b.palette[0] = 0x0000FF;
    b.palette[1] = 0x00FF00;
    b.at(0, 0) = 1;
    b.at(9, 0) = 1;
    b.at(1, 1) = 1;
    const Bytes file = writeBmp1(b);
    ASSERT_EQ(file.size(), 62u + 2 * 4);
    EXPECT_EQ(file[10], 62);
    EXPECT_EQ(file[28], 1);
    EXPECT_EQ(file[46], 2); // colours used
    EXPECT_EQ((Bytes{file.begin() + 54, file.begin() + 62}), (Bytes{0xFF, 0, 0, 0, 0, 0xFF, 0, 0}));
    // Bottom row first, most significant bit leftmost.
    EXPECT_EQ((Bytes{file.begin() + 62, file.begin() + 70}),
              (Bytes{0x40, 0, 0, 0, 0x80, 0x40, 0, 0}));

    const BmpReadResult r = readBmp(file);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->bitsPerPixel, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(colour(r.image->pixels, x, y), b.palette[b.at(x, y)]) << x << "," << y;
}

TEST(Bmp, WritersRefuseMismatchedPixelStores) {
    Bitmap24 b24(4, 4);
    b24.bgr.resize(10);
    EXPECT_THROW(writeBmp24(b24), std::invalid_argument);
    Bitmap1 b1(4, 4);
    b1.bits.pop_back();
    EXPECT_THROW(writeBmp1(b1), std::invalid_argument);
}

TEST(Bmp, FilesAreFoundInAnyCaseAndReplacedWhole) {
    platform::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Working" / "ForestMaps");
    Bitmap24 b(2, 2);
    b.pixel(1, 1)[2] = 0xFF;
    const std::string path = dir.str() + "/working\\forestmaps/s000001.bmp";
    ASSERT_TRUE(saveBmp24File(path, b));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Working/ForestMaps/s000001.bmp"));

    BmpReadResult r = loadBmpFile(dir.str() + "/WORKING/ForestMaps/S000001.BMP");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->pixels.bgr, b.bgr);

    Bitmap1 mono(3, 1);
    mono.at(2, 0) = 1;
    ASSERT_TRUE(saveBmp1File(path, mono));
    r = loadBmpFile(path);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->bitsPerPixel, 1);
    EXPECT_EQ(r.image->pixels.width, 3);

    r = loadBmpFile(dir.str() + "/missing.bmp");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("missing.bmp"), std::string::npos);
    dir.write("junk.bmp", "BMnot really");
    r = loadBmpFile(dir.str() + "/junk.bmp");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("junk.bmp"), std::string::npos);
    EXPECT_FALSE(saveBmp24File(dir.str() + "/no/such/folder/x.bmp", b));
}

} // namespace
