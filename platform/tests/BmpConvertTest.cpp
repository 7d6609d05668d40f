// BMP files from an independent encoder (ImageMagick's convert), in the forms it writes for
// palette, run-length, 16-bit, 24-bit and 32-bit pictures, must read as their source and as Qt
// reads them.
#include "platform/image/Bmp.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform::image;

namespace {

// A picture of blocks in a few colours, so a palette holds it without loss.
QImage Blocks(int w, int h, const std::vector<QRgb>& colours) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[std::size_t((x / 3 + y / 2 * 5) % colours.size())]);
    return image;
}

// Runs the encoder: nothing when it succeeded, else what it said.
std::string RunConvert(const QString& convert, const QStringList& arguments) {
    QProcess process;
    process.start(convert, arguments);
    if (!process.waitForFinished(30000))
        return "convert did not finish";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "convert failed: " + process.readAllStandardError().toStdString();
    return "";
}

// Largest channel difference between the reader's picture and a Qt image.
int MaxDifference(const Bitmap24& read, const QImage& expected) {
    int worst = 0;
    for (int y = 0; y < read.height; ++y)
        for (int x = 0; x < read.width; ++x) {
            const std::uint8_t* p = read.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            worst = std::max({worst, std::abs(p[2] - qRed(e)), std::abs(p[1] - qGreen(e)),
                              std::abs(p[0] - qBlue(e))});
        }
    return worst;
}

} // namespace

TEST(BmpConvert, ImageMagickFilesReadAsTheirSourceAndAsQtReadsThem) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const std::vector<QRgb> two = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    std::vector<QRgb> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(qRgb(20 * i, 255 - 20 * i, (i % 3) * 120));
    struct Case {
        const char* name;
        const std::vector<QRgb>* colours;
        QStringList options;
        int bits;
        std::uint32_t compression;
        int tolerance; // 16-bit forms keep 4, 5 or 6 bits of a channel, rounded twice
    } cases[] = {
        {"palette of two colours", &two, {"-type", "Palette", "BMP3:"}, 1, 0, 0},
        {"palette of twelve colours", &twelve, {"-type", "Palette", "BMP:"}, 4, 0, 0},
        {"run-length palette", &twelve, {"-type", "Palette", "-compress", "RLE", "BMP3:"}, 8, 1, 0},
        {"5-5-5", &twelve, {"-define", "bmp:subtype=RGB555", "BMP:"}, 16, 3, 8},
        {"5-6-5", &twelve, {"-define", "bmp:subtype=RGB565", "BMP:"}, 16, 3, 8},
        // Black and white keep their full range in 16 bits: white is not (248, 248, 248).
        {"5-5-5 black and white", &two, {"-define", "bmp:subtype=RGB555", "BMP:"}, 16, 3, 0},
        {"5-6-5 black and white", &two, {"-define", "bmp:subtype=RGB565", "BMP:"}, 16, 3, 0},
        // The encoder cuts a channel to its top 4 bits.
        {"4-4-4 with alpha",
         &twelve,
         {"-alpha", "on", "-define", "bmp:subtype=ARGB4444", "BMP:"},
         16,
         3,
         16},
        {"4-4-4 with alpha, black and white",
         &two,
         {"-alpha", "on", "-define", "bmp:subtype=ARGB4444", "BMP:"},
         16,
         3,
         0},
        {"5-5-5 with alpha",
         &twelve,
         {"-alpha", "on", "-define", "bmp:subtype=ARGB1555", "BMP:"},
         16,
         3,
         8},
        {"32-bit with alpha",
         &twelve,
         {"-alpha", "on", "-define", "bmp:subtype=ARGB8888", "BMP:"},
         32,
         3,
         0},
        {"32-bit without alpha",
         &twelve,
         {"-alpha", "on", "-define", "bmp:subtype=XRGB8888", "BMP:"},
         32,
         3,
         0},
        {"24-bit", &twelve, {"-type", "TrueColor", "BMP3:"}, 24, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = Blocks(37, 23, *c.colours);
        const QString png = dir.filePath(QString("source%1.png").arg(n));
        const QString bmp = dir.filePath(QString("picture%1.bmp").arg(n++));
        ASSERT_TRUE(source.save(png));
        QStringList arguments = {png};
        arguments += c.options.mid(0, c.options.size() - 1);
        arguments += c.options.last() + bmp;
        ASSERT_EQ(RunConvert(convert, arguments), "");

        QFile file(bmp);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 34);
        // The form the encoder chose is the one this case is about.
        EXPECT_EQ(std::uint8_t(bytes[28]), c.bits);
        EXPECT_EQ(std::uint8_t(bytes[30]), c.compression);

        const BmpReadResult read = readBmp(std::span(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.image->bitsPerPixel, c.bits);
        ASSERT_EQ(read.image->pixels.width, 37);
        ASSERT_EQ(read.image->pixels.height, 23);
        EXPECT_LE(MaxDifference(read.image->pixels, source), c.tolerance);
        // Qt widens a 16-bit file's channels by a shift (31 reads 248), so only the other
        // forms read exactly as Qt reads them.
        if (c.bits != 16) {
            EXPECT_EQ(MaxDifference(read.image->pixels, QImage(bmp)), 0);
        }
    }
}

// A run-length file cut short is refused, as a plain file is, unless what is left still holds
// every pixel: Qt would stop where the runs end and leave the rest at palette entry 0.
TEST(BmpConvert, ImageMagickRunLengthFilesCutShortAreRefused) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QRgb> colours;
    for (int i = 0; i < 40; ++i)
        colours.push_back(qRgb(6 * i, 255 - 6 * i, (i % 5) * 60));
    const QString png = dir.filePath("source.png"), bmp = dir.filePath("picture.bmp");
    ASSERT_TRUE(Blocks(37, 23, colours).save(png));
    ASSERT_EQ(RunConvert(convert, {png, "-type", "Palette", "-compress", "RLE", "BMP3:" + bmp}),
              "");
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const auto read = [&](qsizetype size) {
        return readBmp(
            std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), std::size_t(size)));
    };
    ASSERT_EQ(std::uint8_t(whole[30]), 1); // RLE8
    const BmpReadResult full = read(whole.size());
    ASSERT_TRUE(full) << full.error;
    const std::uint32_t dataOffset = std::uint8_t(whole[10]) | std::uint8_t(whole[11]) << 8;
    int refused = 0;
    for (qsizetype size = dataOffset; size < whole.size(); ++size) {
        const BmpReadResult r = read(size);
        if (r) {
            EXPECT_EQ(r.image->pixels.bgr, full.image->pixels.bgr) << "cut to " << size;
            continue;
        }
        EXPECT_NE(r.error.find("cut short"), std::string::npos) << r.error;
        ++refused;
    }
    // Only cuts within the last row's last runs (which cover its padding) and its end marks
    // keep every pixel.
    EXPECT_GT(refused, int(whole.size() - dataOffset) - 12);
}
