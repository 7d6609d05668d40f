// Real Targa files from Debian's assimp-testmodels package, read in place, against Qt's reader.
#include "engine/TGATextureLoader.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SilentMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

QStringList packagedTargaFiles() {
    QStringList found;
    QDirIterator it("/usr/share/assimp", {"*.tga", "*.TGA"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

} // namespace

TEST(TGAQtComparison, PackagedFilesDecodeToQtsPixels) {
    const QStringList files = packagedTargaFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "assimp-testmodels is not installed";
    SilentMessages messages;
    int compared = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        TTGATextureLoader loader(messages);
        // Only uncompressed true colour of 24 or 32 bits is ours to read.
        if (!loader.LoadFromFile(path.toStdString()))
            continue;
        const TTGALevel& ours = loader.Levels()[0];
        QImage theirs(path);
        if (theirs.isNull()) {
            // Qt reads only files that end with the version 2 footer; one packaged file has a
            // footer one byte short. Ours ignores what follows the pixels, so give Qt a copy.
            QFile original(path);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            QByteArray bytes = original.readAll();
            bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.", 17).append('\0');
            theirs.loadFromData(bytes, "TGA");
        }
        ASSERT_FALSE(theirs.isNull());
        theirs = theirs.convertToFormat(ours.BitsPerPixel == 32 ? QImage::Format_RGBA8888
                                                                : QImage::Format_RGB888);
        ASSERT_EQ(theirs.width(), ours.Width);
        ASSERT_EQ(theirs.height(), ours.Height);
        const std::size_t rowBytes = std::size_t(ours.Width) * ours.BitsPerPixel / 8;
        for (int y = 0; y < ours.Height; ++y)
            ASSERT_EQ(std::memcmp(theirs.constScanLine(y), &ours.Pixels[y * rowBytes], rowBytes), 0)
                << "row " << y;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
