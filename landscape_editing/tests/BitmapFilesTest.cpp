// Forest layers and other BMP pictures read as korvel reads them while the map pans.
#include "landscape_editing/core/BitmapFiles.h"
#include "RecordBuilders.h"
#include "platform/image/Bmp.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// Plain 24-bit files have their rows copied; whatever kind a file is, the picture is what the
// general BMP reader gives.
TEST(BitmapFiles, PicturesAreTheBmpReadersWhateverTheFileKind) {
    QTemporaryDir temp;
    const std::string dir = temp.path().toStdString() + "/";
    platform::image::Bitmap24 picture(7, 5); // rows of 21 bytes: padded to 24
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = std::uint8_t(x * 30);
            p[1] = std::uint8_t(y * 50);
            p[2] = std::uint8_t(x * y * 9 + 1);
        }
    ASSERT_TRUE(platform::image::saveBmp24File(dir + "ours.bmp", picture));
    // The same picture stored top-down: negative height, rows from the top.
    Bytes topDown = ReadFile(dir + "ours.bmp");
    const std::int32_t height = -5;
    std::memcpy(&topDown[22], &height, 4);
    for (int y = 0; y < 5; ++y)
        std::memcpy(&topDown[54 + std::size_t(y) * 24], picture.pixel(0, y), 21);
    WriteFile(dir + "topdown.bmp", topDown);
    const std::string names[] = {"ours.bmp", "topdown.bmp", "magick3.bmp", "magick.bmp",
                                 "magick8.bmp"};
    // Files of another maker: a plain 24-bit one, one with the newer header, a paletted one.
    const QStringList converts[] = {{"ours.bmp", "BMP3:magick3.bmp"},
                                    {"ours.bmp", "-type", "TrueColor", "magick.bmp"},
                                    {"ours.bmp", "-type", "Palette", "BMP3:magick8.bmp"}};
    for (const QStringList& arguments : converts) {
        QProcess convert;
        convert.setWorkingDirectory(temp.path());
        convert.start("convert", arguments);
        ASSERT_TRUE(convert.waitForFinished()) << "ImageMagick's convert is needed";
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        const platform::image::Bitmap24 read = ReadBitmap24(dir + name, error);
        EXPECT_EQ(error, "");
        const platform::image::BmpReadResult expected = platform::image::loadBmpFile(dir + name);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read.width, 7);
        EXPECT_EQ(read.height, 5);
        EXPECT_EQ(read.bgr, expected.image->pixels.bgr);
        EXPECT_EQ(read.bgr, picture.bgr);
    }
    // Cut short inside its pixels, a plain file is refused, not read past its end.
    Bytes cut = ReadFile(dir + "ours.bmp");
    cut.resize(54 + 4 * 24 + 10);
    WriteFile(dir + "cut.bmp", cut);
    std::string error;
    EXPECT_TRUE(ReadBitmap24(dir + "cut.bmp", error).empty());
    EXPECT_NE(error.find("cut.bmp\" is not a readable bitmap"), std::string::npos) << error;
    EXPECT_EQ(error.back(), '.') << error;
}

} // namespace
