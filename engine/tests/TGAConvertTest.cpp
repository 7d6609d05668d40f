// Targa files from an independent encoder (ImageMagick's convert) in each of the four pixel
// orders a descriptor can give, 32 and 24 bits: each must read as the picture it was made from.
#include "engine/TGATextureLoader.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

class TgaConvertMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

} // namespace

TEST(TGAConvert, ImageMagickFilesReadAsTheirSourceInEveryPixelOrder) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 3 x 2, every pixel different, so any mirror or turn shows.
    QImage source(3, 2, QImage::Format_RGBA8888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgba(40 * x + 10, 100 * y + 20, 200 - 30 * x, 255 - 50 * y));
    const QString png = dir.filePath("source.png");
    ASSERT_TRUE(source.save(png));

    // The encoder writes its pixels in the order of its picture and names that order in the
    // descriptor, so each case turns the picture first: a reader that honours the descriptor
    // gets the source back.
    const struct {
        const char* orientation;
        QStringList turn;
        std::uint8_t order; // descriptor bits 4 (right to left) and 5 (top down)
    } cases[] = {
        {"BottomLeft", {"-flip"}, 0x00},
        {"BottomRight", {"-flip", "-flop"}, 0x10},
        {"TopLeft", {}, 0x20},
        {"TopRight", {"-flop"}, 0x30},
    };
    TgaConvertMessages messages;
    for (const auto& c : cases)
        for (const int bits : {32, 24}) {
            SCOPED_TRACE(std::string(c.orientation) + ", " + std::to_string(bits) + " bits");
            const QString tga = dir.filePath(QString("%1-%2.tga").arg(c.orientation).arg(bits));
            QProcess process;
            process.start(convert, QStringList{png} + c.turn +
                                       QStringList{"-orient", c.orientation, "-type",
                                                   bits == 32 ? "TrueColorAlpha" : "TrueColor",
                                                   "-compress", "None", tga});
            ASSERT_TRUE(process.waitForFinished(30000));
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            QFile file(tga);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ASSERT_GT(bytes.size(), 18);
            ASSERT_EQ(std::uint8_t(bytes[16]), bits);
            ASSERT_EQ(std::uint8_t(bytes[17]) & 0x30, c.order);

            TTGATextureLoader loader(messages);
            ASSERT_TRUE(loader.LoadFromFile(tga.toStdString()));
            const TTGALevel& level = loader.Levels()[0];
            ASSERT_EQ(level.Width, 3);
            ASSERT_EQ(level.Height, 2);
            const QImage expected = source.convertToFormat(bits == 32 ? QImage::Format_RGBA8888
                                                                      : QImage::Format_RGB888);
            std::vector<std::uint8_t> want;
            for (int y = 0; y < 2; ++y)
                want.insert(want.end(), expected.constScanLine(y),
                            expected.constScanLine(y) + 3 * bits / 8);
            EXPECT_EQ(level.Pixels, want);
        }
}
