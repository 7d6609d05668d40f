// DDS files from an independent encoder (ImageMagick's convert) must decode close to their source.
#include "platform/image/Dds.h"
#include "platform/tests/DdsTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::image;
using namespace ddstest;

TEST(DdsConvert, ImageMagickFilesDecodeWithinBlockTolerance) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    struct Case {
        const char* compression;
        bool alpha;
        DdsFormat format;
    } cases[] = {{"dxt1", false, DdsFormat::Bc1}, {"dxt5", true, DdsFormat::Bc3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compression);
        const RgbaImage source = ramp(64, 32, c.alpha);
        const QString png = dir.filePath(QString("%1.png").arg(c.compression));
        const QString dds = dir.filePath(QString("%1.dds").arg(c.compression));
        QImage(source.rgba.data(), source.width, source.height, source.width * 4,
               QImage::Format_RGBA8888)
            .save(png);

        QProcess process;
        process.start(convert,
                      {png, "-define", QString("dds:compression=%1").arg(c.compression), dds});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        QFile file(dds);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto read = readDds(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            std::size_t(bytes.size())));
        ASSERT_TRUE(read) << read.error;
        const DdsImage& image = *read.value;
        EXPECT_EQ(image.format, c.format);
        EXPECT_FALSE(image.cubeMap);
        ASSERT_EQ(image.width(), 64);
        ASSERT_EQ(image.height(), 32);
        const RgbaImage& top = image.faces[0][0];
        EXPECT_LE(maxDifference(top, source), 16);
        EXPECT_LE(meanDifference(top, source), 4.0);
        // Whatever chain the encoder chose, each level halves the one before.
        for (int i = 1; i < image.levelCount(); ++i) {
            EXPECT_EQ(image.faces[0][i].width, std::max(1, 64 >> i));
            EXPECT_EQ(image.faces[0][i].height, std::max(1, 32 >> i));
        }
    }
}
