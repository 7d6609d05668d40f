// Converting the patch bitmaps to DDS with the converter beside the program: ours, and small
// scripts in its place that record, fail or wait.
#include "ExchangeFixture.h"
#include "platform/image/Dds.h"
#include "platform/tests/DdsTestSupport.h"
#include "platform/tests/FileModes.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;
using platform::testing::FileMode;
using platform::testing::ScopedUmask;

namespace {

const std::string kBin = std::string(TARVIK_BINARY_DIR) + "/bin";
const std::string kConverter = kBin + "/nvdxt";

// The landscape lies in a folder whose name holds blanks and quotes.
struct DdsExportTest : ExchangeTest {
    std::string land = dir + "/My \"Alps\" 'v2'";
    std::string program = dir + "/program";

    DdsExportTest() {
        WriteFile(land + "/Land.trn", TrnFile(kWidth, kHeight, kResolution, GridHeight));
        // Patches (0, 0) and (1, 0), the second under its two-digit name.
        WriteFile(land + "/Working/Textures/t000000.bmp", Colour(0x2040A0));
        WriteFile(land + "/Working/Textures/t0100.bmp", Colour(0xC08020));
        QDir().mkpath(QString::fromStdString(program + "/GenericFiles/Textures"));
        QFile::copy(QString::fromStdString(kBin + "/GenericFiles/Textures/Empty.dds"),
                    QString::fromStdString(program + "/GenericFiles/Textures/Empty.dds"));
        settings.ProgramFolder = program;
        settings.DrawTextures = false;
    }
    static Bytes Colour(std::uint32_t rgb) {
        return BmpFile(8, 8, [rgb](int, int) { return rgb; });
    }
    // A converter script: the shell text runs with the real converter as $real.
    void Converter(const std::string& body, mode_t mode = 0755) {
        const std::string path = program + "/nvdxt";
        WriteText(path, "#!/bin/sh\nreal='" + kConverter + "'\n" + body + "\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    std::unique_ptr<TLandscape> OpenLand() { return Open(land); }
    std::vector<std::string> Textures() const {
        return [](QStringList l) {
            std::vector<std::string> out;
            for (const QString& s : l)
                out.push_back(s.toStdString());
            return out;
        }(QDir(QString::fromStdString(land + "/Textures"))
                   .entryList(QDir::Files | QDir::Hidden, QDir::Name));
    }
    std::string Done() const { return "DDS textures saved to " + land + "/Textures directory"; }
};

TEST_F(DdsExportTest, OurConverterWritesEachPatchAndTheEmptyTexture) {
    settings.ProgramFolder = kBin;
    const auto opened = OpenLand();
    ASSERT_TRUE(opened->ExportDDSTextures(false));
    EXPECT_EQ(Textures(), (std::vector<std::string>{"Empty.dds", "t000000.dds", "t001000.dds"}));
    for (auto [name, r, g, b] : {std::tuple{"t000000.dds", 0x20, 0x40, 0xA0},
                                 std::tuple{"t001000.dds", 0xC0, 0x80, 0x20}}) {
        const Bytes bytes = ReadFile(land + "/Textures/" + name);
        const auto dds = platform::image::readDds(bytes);
        ASSERT_TRUE(dds) << name << ": " << dds.error;
        EXPECT_EQ(dds.value->format, platform::image::DdsFormat::Bc1);
        EXPECT_EQ(dds.value->levelCount(), 4);
        const std::uint8_t* p = dds.value->faces[0][0].pixel(3, 3);
        // One flat colour: within one step of 5 and 6-bit channels.
        EXPECT_NEAR(p[0], r, 8) << name;
        EXPECT_NEAR(p[1], g, 4) << name;
        EXPECT_NEAR(p[2], b, 8) << name;
    }
    EXPECT_EQ(ReadFile(land + "/Textures/Empty.dds"),
              ReadFile(kBin + "/GenericFiles/Textures/Empty.dds"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Done()});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting textures to DDS format"});
}

// The simulator and the checker may run as other users: the textures must be readable as any
// file the user makes.
TEST_F(DdsExportTest, ConvertedTexturesGetTheUmaskModeOrKeepTheModeTheyReplace) {
    settings.ProgramFolder = kBin;
    WriteFile(land + "/Textures/t000000.dds", Bytes{1, 2, 3});
    ASSERT_EQ(::chmod((land + "/Textures/t000000.dds").c_str(), 0604), 0);
    const ScopedUmask umask(027);
    ASSERT_TRUE(OpenLand()->ExportDDSTextures(false));
    EXPECT_EQ(FileMode(land + "/Textures/t000000.dds"), 0604);
    EXPECT_EQ(FileMode(land + "/Textures/t001000.dds"), 0640);
    EXPECT_EQ(FileMode(land + "/Textures/Empty.dds"), 0640);
}

// The map reads a patch's reduced copy before its texture: a converted texture replaces its
// copy on disk and the picture the open map holds.
TEST_F(DdsExportTest, ConvertedTexturesReplaceTheirReducedCopiesAndTheOpenMapsPictures) {
    const auto dds = [](int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        platform::image::DdsImage image;
        image.format = platform::image::DdsFormat::Bc1;
        image.faces = {{ddstest::solid(side, side, r, g, b)}};
        return *platform::image::writeDds(image).value;
    };
    // The colour of the centre of a DDS picture, as 0xRRGGBB rounded to the top 4 bits.
    const auto colour = [](const platform::image::RgbaImage& image) {
        const std::uint8_t* p = image.pixel(image.width / 2, image.height / 2);
        return std::uint32_t(p[0] & 0xF0) << 16 | std::uint32_t(p[1] & 0xF0) << 8 | (p[2] & 0xF0);
    };
    const auto fileColour = [&](const std::string& path) {
        const auto read = platform::image::readDds(ReadFile(path));
        return read ? colour(read.value->faces[0][0]) : 0xFFFFFFFFu;
    };
    struct Case {
        int maxTextureSize;
        bool copyWritten; // the new texture is wider than the map keeps
    } cases[] = {{4, true}, {128, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxTextureSize);
        // An old grey texture of each patch with its reduced copy, the second under its
        // two-digit name.
        QDir(QString::fromStdString(land + "/Textures")).removeRecursively();
        // The copies are private to their owner; the new ones stay so.
        for (const char* name : {"t000000.dds", "t0100.dds"}) {
            WriteFile(land + "/Textures/" + name, dds(8, 128, 128, 128));
            const std::string copy = land + "/Working/Textures/Small/" + name;
            WriteFile(copy, dds(4, 128, 128, 128));
            ASSERT_EQ(::chmod(copy.c_str(), 0600), 0);
        }
        const ScopedUmask umask(022);
        settings.ProgramFolder = kBin;
        settings.DrawTextures = true;
        settings.MaxTextureSize = c.maxTextureSize;
        const auto opened = OpenLand();
        ASSERT_EQ(colour(opened->PatchTextures[opened->PatchIndex(0, 0)].Image()), 0x808080u);

        ASSERT_TRUE(opened->ExportDDSTextures(false));
        for (auto [px, name, rgb] :
             {std::tuple{0, "t000000.dds", 0x2040A0u}, std::tuple{1, "t0100.dds", 0xC08020u}}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(colour(opened->PatchTextures[opened->PatchIndex(px, 0)].Image()), rgb);
            const std::string copy =
                land + "/Working/Textures/Small/" + (px == 0 ? "t000000.dds" : "t001000.dds");
            EXPECT_EQ(QFileInfo::exists(QString::fromStdString(copy)), c.copyWritten);
            if (c.copyWritten) {
                EXPECT_EQ(fileColour(copy), rgb);
                EXPECT_EQ(FileMode(copy), 0600);
            }
            EXPECT_FALSE(QFileInfo::exists(
                QString::fromStdString(land + "/Working/Textures/Small/t0100.dds")));
            // The next opening shows the new texture as well.
            const auto again = OpenLand();
            EXPECT_EQ(colour(again->PatchTextures[again->PatchIndex(px, 0)].Image()), rgb);
        }
    }
}

TEST_F(DdsExportTest, ConverterGetsEachPathAsOneArgumentAndOnlyMissingSkipsExistingTargets) {
    // Records its arguments one a line, then converts.
    Converter("printf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/calls.txt\"\nexec \"$real\" \"$@\"");
    WriteFile(land + "/Textures/t001000.dds", Bytes{1, 2, 3});
    WriteFile(land + "/Textures/Empty.dds", Bytes{4, 5});
    const auto opened = OpenLand();
    ASSERT_TRUE(opened->ExportDDSTextures(true));
    const Bytes log = ReadFile(program + "/calls.txt");
    const QStringList lines =
        QString::fromStdString(std::string(log.begin(), log.end())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << std::string(log.begin(), log.end()); // one run
    EXPECT_EQ(lines[0], "-file");
    EXPECT_EQ(lines[1].toStdString(), land + "/Working/Textures/t000000.bmp");
    EXPECT_EQ(lines[2], "-output");
    // The converter writes beside the target; the file is renamed over it once written.
    EXPECT_TRUE(lines[3].startsWith(QString::fromStdString(land + "/Textures/")));
    EXPECT_TRUE(lines[3].endsWith(".dds"));
    EXPECT_EQ(lines[4], "-dxt1c");
    EXPECT_EQ(lines[5], "-Cubic");
    EXPECT_EQ(ReadFile(land + "/Textures/t001000.dds"), (Bytes{1, 2, 3})); // skipped
    EXPECT_EQ(ReadFile(land + "/Textures/Empty.dds"), (Bytes{4, 5}));      // never overwritten
    EXPECT_TRUE(platform::image::readDds(ReadFile(land + "/Textures/t000000.dds")));
    EXPECT_EQ(Textures(), (std::vector<std::string>{"Empty.dds", "t000000.dds", "t001000.dds"}));
}

TEST_F(DdsExportTest, AConversionThatFailsIsReportedForItsTileAndNeverCounted) {
    struct Case {
        const char* what;
        std::string body; // run for t000000.bmp only; the other tile converts
        mode_t mode;
        std::string fault;
    } cases[] = {
        {"exit code", "exit 3", 0755, "the converter failed (exit code 3)"},
        {"nothing written", "exit 0", 0755, "the converter wrote nothing"},
        {"killed", "kill -9 $$", 0755, "the converter was stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QString::fromStdString(land + "/Textures")).removeRecursively();
        Converter("case \"$2\" in *t000000.bmp) " + c.body + ";; esac\nexec \"$real\" \"$@\"",
                  c.mode);
        const auto opened = OpenLand();
        EXPECT_FALSE(opened->ExportDDSTextures(false));
        EXPECT_EQ(messages.texts(),
                  (std::vector<std::string>{"These textures were not converted to DDS:\r\n" + land +
                                                "/Working/Textures/t000000.bmp: " + c.fault,
                                            Done()}));
        EXPECT_EQ(messages.shown()[0].caption, "Error");
        // Nothing half-written is left: no target for the failed tile, no temporary file.
        EXPECT_EQ(Textures(), (std::vector<std::string>{"Empty.dds", "t001000.dds"}));
    }

    // A converter that cannot start at all: every tile is reported, none counted.
    QDir(QString::fromStdString(land + "/Textures")).removeRecursively();
    WriteText(program + "/nvdxt", "#!/nonexistent/interpreter\n");
    const auto opened = OpenLand();
    EXPECT_FALSE(opened->ExportDDSTextures(false));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("t0100.bmp: the converter could not be started"),
              std::string::npos)
        << messages.texts()[0];
    EXPECT_EQ(Textures(), std::vector<std::string>{"Empty.dds"});
}

TEST_F(DdsExportTest, WithoutConverterOrBitmaps) {
    {
        const auto opened = OpenLand(); // no converter in the program folder
        EXPECT_FALSE(opened->ExportDDSTextures(false));
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Nvidia texture conversion utility NVDXT.EXE not "
                                           "installed.\r\nPlease read Sarnfeld documentation for "
                                           "more information."});
        EXPECT_TRUE(Captions().empty());
        EXPECT_TRUE(Textures().empty()); // not even the empty texture
    }
    // A converter without the right to run it is not one.
    Converter("exec \"$real\" \"$@\"", 0644);
    EXPECT_FALSE(OpenLand()->ExportDDSTextures(false));
    EXPECT_NE(messages.texts().at(0).find("NVDXT.EXE not installed"), std::string::npos);

    Converter("exec \"$real\" \"$@\"");
    QDir(QString::fromStdString(land + "/Working/Textures")).removeRecursively();
    const auto opened = OpenLand();
    EXPECT_TRUE(opened->ExportDDSTextures(false));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No textures to convert in " + land +
                                                         "/Working/Textures directory"});
    EXPECT_EQ(Textures(), std::vector<std::string>{"Empty.dds"});
}

// Pumps the window's events by writing to a pipe that the converter waits for.
struct PipeProgress : platform::RecordingProgress {
    std::string fifo;
    int pumps = 0;
    void pump() override {
        ++pumps;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            [[maybe_unused]] const auto n = ::write(fd, "go\n", 3);
            ::close(fd);
        }
    }
};

TEST_F(DdsExportTest, TheWindowIsPumpedWhileTheConverterRuns) {
    PipeProgress pipe;
    pipe.fifo = dir + "/go";
    ASSERT_EQ(::mkfifo(pipe.fifo.c_str(), 0600), 0);
    // Ends only once the waiting side has pumped; a wait that blocked would time out.
    Converter("timeout 10 sh -c 'read line < \"$0\"' '" + pipe.fifo +
              "' || exit 9\nexec \"$real\" \"$@\"");
    TLandscape opened(land + "/Land", settings,
                      TLandscapeServices{&messages, &pipe, nullptr, nullptr, nullptr});
    messages.clear();
    EXPECT_TRUE(opened.ExportDDSTextures(false));
    EXPECT_GE(pipe.pumps, 2); // once for each tile at least
    EXPECT_EQ(messages.texts(), std::vector<std::string>{Done()});
}

} // namespace
