// The quick BC1 fit that the map's reduced textures are written with: as close as the range fit
// it stands in for, one colour kept within a step, transparency kept, and read by other readers.
#include "platform/image/Bc1Encode.h"
#include "platform/image/Dds.h"
#include "platform/tests/DdsTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace platform::image;
using namespace ddstest;

namespace {

RgbaImage readBack(const std::vector<std::uint8_t>& file) {
    const auto read = readDds(file);
    return read ? read.value->faces[0][0] : RgbaImage();
}

RgbaImage quick(const RgbaImage& image, unsigned threads = 1) {
    const auto file = writeDds({DdsFormat::Bc1, {}, 0, false, {{image}}}, {threads, true, true});
    return file ? readBack(*file.value) : RgbaImage();
}

double rms(const RgbaImage& a, const RgbaImage& b) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        if (i % 4 != 3) {
            const double d = double(a.rgba[i]) - double(b.rgba[i]);
            sum += d * d;
            ++n;
        }
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Hills of colour with fine grain, as aerial textures have them.
RgbaImage terrain(int width, int height) {
    RgbaImage image(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const double hill = std::sin(x * 0.11) * std::cos(y * 0.07);
            p[0] = std::uint8_t(110 + 60 * hill + random() % 24);
            p[1] = std::uint8_t(120 + 40 * std::sin(y * 0.05 + x * 0.02) + random() % 16);
            p[2] = std::uint8_t(70 + 50 * hill * hill + random() % 20);
            p[3] = 255;
        }
    return image;
}

} // namespace

// Each picture's blocks come back as close as the range fit brings them (most come closer),
// whatever its size, partial blocks included, and whatever the thread count.
TEST(Bc1QuickFit, AsCloseAsTheRangeFit) {
    const struct {
        const char* what;
        RgbaImage image;
        int tolerance; // largest channel error of any pixel
    } cases[] = {
        {"terrain", terrain(64, 64), 40},
        {"ramp", ramp(70, 42, false), 12},
        {"partial blocks", terrain(6, 3), 40},
        {"one pixel", solid(1, 1, 200, 10, 90), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage got = quick(c.image);
        ASSERT_EQ(got.width, c.image.width);
        ASSERT_EQ(got.height, c.image.height);
        EXPECT_LE(maxDifference(got, c.image, 3), c.tolerance);
        const auto range = writeDds({DdsFormat::Bc1, {}, 0, false, {{c.image}}}, {1, true});
        ASSERT_TRUE(range);
        EXPECT_LE(rms(got, c.image), rms(readBack(*range.value), c.image) * 1.02 + 0.01);
        EXPECT_TRUE(quick(c.image, 5) == got);
    }
}

// A block of one colour, the most common block of a reduced texture, keeps it within one step of
// each channel, where rounding its ends to 5:6:5 bits would be off by up to four.
TEST(Bc1QuickFit, OneColourKeepsItsValue) {
    for (int v = 0; v < 256; ++v)
        for (const auto [r, g, b] :
             {std::array<int, 3>{v, v, v}, std::array<int, 3>{v, 255 - v, 192},
              std::array<int, 3>{192, v, 32}}) {
            const RgbaImage source = solid(4, 4, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
            const RgbaImage got = quick(source);
            ASSERT_LE(maxDifference(got, source), 1) << r << " " << g << " " << b;
        }
}

// Pixels whose alpha is below half are transparent black; the others stay opaque and close.
TEST(Bc1QuickFit, TransparentPixelsStayTransparent) {
    RgbaImage image = ramp(8, 8, false);
    for (int i = 0; i < 8; ++i)
        image.pixel(i, i)[3] = std::uint8_t(i * 17); // below 128 until i = 8
    image.pixel(5, 0)[3] = 127;
    image.pixel(6, 0)[3] = 128;
    for (int y = 4; y < 8; ++y) // one block wholly transparent
        for (int x = 0; x < 4; ++x)
            image.pixel(x, y)[3] = 0;
    const RgbaImage got = quick(image);
    ASSERT_EQ(got.width, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* want = image.pixel(x, y);
            const std::uint8_t* p = got.pixel(x, y);
            if (want[3] < 128) {
                EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(4, 0)) << x << " " << y;
                continue;
            }
            EXPECT_EQ(p[3], 255) << x << " " << y;
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(p[c] - want[c]), 24) << x << " " << y;
        }
}

// Another reader (ImageMagick) sees the pixels ours sees.
TEST(Bc1QuickFit, ImageMagickReadsTheBlocks) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RgbaImage image = terrain(32, 16);
    image.pixel(3, 3)[3] = 0;
    const auto file = writeDds({DdsFormat::Bc1, {}, 0, false, {{image}}}, {1, true, true});
    ASSERT_TRUE(file);
    QFile dds(dir.filePath("quick.dds"));
    ASSERT_TRUE(dds.open(QIODevice::WriteOnly));
    dds.write(reinterpret_cast<const char*>(file.value->data()), qint64(file.value->size()));
    dds.close();
    QProcess process;
    process.start(convert, {dds.fileName(), dir.filePath("quick.png")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage png = QImage(dir.filePath("quick.png")).convertToFormat(QImage::Format_RGBA8888);
    const RgbaImage ours = readBack(*file.value);
    ASSERT_EQ(png.width(), ours.width);
    ASSERT_EQ(png.height(), ours.height);
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const std::uint8_t* theirs = png.constScanLine(y) + 4 * x;
            const std::uint8_t* p = ours.pixel(x, y);
            EXPECT_EQ(theirs[3] < 128, p[3] < 128) << x << " " << y;
            if (p[3] < 128)
                continue;
            for (int c = 0; c < 3; ++c) // the middle colours may round the other way
                EXPECT_LE(std::abs(theirs[c] - p[c]), 1) << x << " " << y << " " << c;
        }
}
