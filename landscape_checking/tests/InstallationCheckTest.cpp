// The Basic check against maps and folders that do not look like a landscape's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "BoundedChild.h"
#include "CheckFixture.h"
#include "Permissions.h"
#include "landscape_checking/core/InstallationCheck.h"
#include "tools/make-sample-install/SampleParts.h"

#include <QProcess>

namespace checking::testing {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// The lines of the texture step of a Standard Basic check of landscape S.
std::vector<std::string> textureStep(Harness& h) {
    InstallationCheck(h.ctx, "S");
    const auto& lines = h.report.lines();
    auto from = std::find(lines.begin(), lines.end(), "* Checking textures");
    return {from == lines.end() ? lines.end() : from + 1, lines.end()};
}

Bytes truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// A map header may claim any size. Each check ends within seconds with the lines its header calls
// for; no claimed size makes it loop over tiles that no landscape can have.
TEST(BasicMap, HostileHeadersAreReportedAndBounded) {
    const std::string refused = ", each side must be 1 to 65536 pixels";
    const std::string notChecked =
        "   - Textures, ForestMaps, HeightMaps and other maps not checked: S.bmp could not be read";
    platform::image::RgbaImage picture(256, 256);
    const std::string valid = sample::bmp32File(picture);
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"0 bytes", {}, {"   - S.bmp is not a  32 bits BMP but -1 bits", notChecked}},
        {"53 bytes",
         truncated(bmp(64, 64, 32), 53),
         {"   - S.bmp is not a  32 bits BMP but -1 bits", notChecked}},
        {"bad magic",
         [] {
             auto b = bmp(64, 64, 32);
             b[0] = 'X';
             return b;
         }(),
         {"   - S.bmp is not a  32 bits BMP but -1 bits", notChecked}},
        {"negative height: rows stored top-down",
         bmp(128, -128, 32),
         {"   + S.bmp is a  32 bits BMP", "* Size of S.bmp : 128x128",
          "   * Textures found : (format xxyy ) 1 / 4  ==> empty.dds will be used for 3 missing "
          "textures",
          "   - ForestMaps found : (format xxyy ) 1 / 4  ==> KO",
          "   - HeightMaps found : (format xxyy ) 1 / 4  ==> KO"}},
        {"INT_MIN height",
         bmpHeader(256, INT_MIN, 32),
         {"   + S.bmp is a  32 bits BMP", "   - S.bmp : size 2147483648x256 refused" + refused,
          notChecked}},
        {"2^31-1 square",
         bmpHeader(INT_MAX, INT_MAX, 24),
         {"   - S.bmp is not a  32 bits BMP but 24 bits",
          "   - S.bmp : size 2147483647x2147483647 refused" + refused, notChecked}},
        {"zero width",
         bmpHeader(0, 64, 32),
         {"   + S.bmp is a  32 bits BMP", "   - S.bmp : size 64x0 refused" + refused, notChecked}},
        {"one pixel too wide",
         bmpHeader(65537, 64, 32),
         {"   + S.bmp is a  32 bits BMP", "   - S.bmp : size 64x65537 refused" + refused,
          notChecked}},
        {"the widest map",
         bmp(65536, 64, 32),
         {"   + S.bmp is a  32 bits BMP", "* Size of S.bmp : 64x65536",
          "   * Textures found : (format xxyy ) 1 / 1024  ==> empty.dds will be used for 1023 "
          "missing textures",
          "   - ForestMaps found : (format xxyy ) 1 / 1024  ==> KO",
          "   - HeightMaps found : (format xxyy ) 1 / 1024  ==> KO"}},
        {"a valid 256 x 256 32-bit file",
         Bytes(valid.begin(), valid.end()),
         {"   + S.bmp is a  32 bits BMP", "* Size of S.bmp : 256x256",
          "   * Textures found : (format xxyy ) 1 / 16  ==> empty.dds will be used for 15 missing "
          "textures",
          "   - ForestMaps found : (format xxyy ) 1 / 16  ==> KO",
          "   - HeightMaps found : (format xxyy ) 1 / 16  ==> KO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path base = dir.path() / "Base";
        const fs::path L = base / "Landscapes/S";
        writeFile(L / "S.bmp", c.bytes);
        // One tile of each set, so each set has a name form and its loop runs.
        writeFile(L / "Textures/empty.dds", {1});
        writeFile(L / "Textures/t0000.dds", {1});
        writeFile(L / "ForestMaps/0000.for", {1});
        writeFile(L / "HeightMaps/h0000.tr3", {1});
        expectWithinTenSeconds([&] {
            Harness h(base.string());
            const auto lines = textureStep(h);
            if (lines != c.lines)
                fprintf(stderr, "got:\n%s", joined(lines).c_str());
            return lines == c.lines;
        });
    }
}

// A map made by ImageMagick's convert (arguments before the output file name) in folder.
Bytes magickMap(const fs::path& folder, const QStringList& arguments, const QString& output) {
    QProcess convert;
    convert.setWorkingDirectory(QString::fromStdString(folder.string()));
    convert.start("convert", QStringList(arguments) << output);
    if (!convert.waitForFinished() || convert.exitCode() != 0)
        ADD_FAILURE() << "ImageMagick's convert is needed: "
                      << convert.readAllStandardError().toStdString();
    return readFile(folder / output.section(':', -1).toStdString());
}

void patchSize(Bytes& bmp, std::int32_t width, std::int32_t height) {
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
        bmp[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
    }
}

// A map whose file holds fewer pixels than its header gives is damaged: no tile set is derived
// from that size, so the check stays a few lines long and quick, whatever the header claims.
// Maps of other makers, with larger headers, bit fields or no padding after their last row,
// hold their pixels.
TEST(BasicMap, MapHoldingFewerPixelsThanItsHeaderIsDamaged) {
    TempDir made;
    const std::string ours = sample::bmp32File(platform::image::RgbaImage(192, 128));
    Bytes claimsMore(ours.begin(), ours.end());
    patchSize(claimsMore, 65536, 65536);
    const Bytes magick24 = magickMap(made.path(), {"-size", "190x128", "xc:gray"}, "BMP3:m24.bmp");
    const Bytes magick32 = magickMap(
        made.path(), {"-size", "192x128", "xc:rgba(10,20,30,0.5)", "-type", "TrueColorAlpha"},
        "m32.bmp");
    const std::string english =
        "   - Textures, ForestMaps, HeightMaps and other maps not checked: S.bmp could not be read";
    const struct {
        const char* what;
        Bytes bytes;
        Lang lang;
        std::vector<std::string> lines;
    } cases[] = {
        {"ours, its header patched to 65536 x 65536",
         claimsMore,
         Lang::English,
         {"   + S.bmp is a  32 bits BMP",
          "   - S.bmp damaged: its header claims 65536x65536 pixels, more than its file holds",
          english}},
        {"ImageMagick's 24 bits, cut inside its last row",
         truncated(magick24, magick24.size() - 3),
         Lang::French,
         {"   - S.bmp n'est pas un BMP 32 bits , mais 24 bits",
          "   - S.bmp endommagé : son en-tête annonce 128x190 pixels, plus que n'en contient son "
          "fichier",
          "   - Textures, ForestMaps, HeightMaps et autres maps non vérifiées : S.bmp n'a pas pu "
          "être lu"}},
        {"ImageMagick's 24 bits without its last row's padding",
         truncated(magick24, magick24.size() - 2),
         Lang::English,
         {"   - S.bmp is not a  32 bits BMP but 24 bits", "* Size of S.bmp : 128x190",
          "   + Textures found : (format xxyy ) 4 / 4 : OK",
          "   + ForestMaps found : (format xxyy ) 4 / 4 : OK",
          "   + HeightMaps found : (format xxyy ) 4 / 4 : OK"}},
        {"ImageMagick's 32 bits with bit fields",
         magick32,
         Lang::English,
         {"   + S.bmp is a  32 bits BMP", "* Size of S.bmp : 128x192",
          "   + Textures found : (format xxyy ) 6 / 6 : OK",
          "   + ForestMaps found : (format xxyy ) 6 / 6 : OK",
          "   + HeightMaps found : (format xxyy ) 6 / 6 : OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path L = dir.path() / "Landscapes/S";
        writeFile(L / "S.bmp", c.bytes);
        writeFile(L / "Textures/empty.dds", {1});
        for (const char* tile : {"0000", "0001", "0100", "0101", "0200", "0201"}) {
            writeFile(L / (std::string("Textures/t") + tile + ".dds"), {1});
            writeFile(L / (std::string("ForestMaps/") + tile + ".for"), {1});
            writeFile(L / (std::string("HeightMaps/h") + tile + ".tr3"), {1});
        }
        expectWithinTenSeconds([&] {
            Harness h(dir.path().string(), c.lang, DetailMaximum);
            InstallationCheck(h.ctx, "S");
            const auto& all = h.report.lines();
            const auto from = std::find_if(all.begin(), all.end(), [](const std::string& line) {
                return line.rfind("* Checking textures", 0) == 0 ||
                       line.rfind("* Vérification des textures", 0) == 0;
            });
            const std::vector<std::string> lines(from == all.end() ? from : from + 1, all.end());
            const bool ok = lines == c.lines && all.size() < 60;
            if (!ok)
                fprintf(stderr, "%zu lines, of the textures step:\n%s", all.size(),
                        joined(lines).c_str());
            return ok;
        });
    }
}

// The widest map has 1,024 tiles per set; the window gets its events between every few hundred.
TEST(BasicMap, TileLoopsLetTheWindowHandleItsEvents) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "S.bmp", bmp(65536, 64, 32));
    for (const char* tile : {"Textures/t0000.dds", "ForestMaps/0000.for", "HeightMaps/h0000.tr3"})
        writeFile(L / tile, {1});
    Harness h(dir.path().string());
    InstallationCheck(h.ctx, "S");
    EXPECT_GE(h.host.processed, 3 * 1024 / 256);
}

// A folder that exists but cannot be listed is said to be so, and counts as an error; its
// tiles are not reported as simply missing.
TEST(BasicFolders, UnreadableFolderIsReportedAsSuch) {
    const AsOrdinaryUser user;
    if (!user.ok())
        GTEST_SKIP() << "cannot run as an ordinary user";
    const struct {
        const char* folder;
        Lang lang;
        std::vector<std::string> lines; // from the anomaly step on
    } cases[] = {
        {"ForestMaps",
         Lang::English,
         {"* Looking for anomaly in the directory structure", "   + Directory Airports found",
          "   + Directory Autogen found", "   + Directory Autogen\\Textures found",
          "   - Directory ForestMaps cannot be read", "   + Directory Heightmaps found",
          "   - Errors detected in the directory \\Landscapes\\S", "* Checking textures",
          "   + S.bmp is a  32 bits BMP", "* Size of S.bmp : 128x128",
          "   + Textures found : (format xxyy ) 4 / 4 : OK",
          "   - Directory ForestMaps cannot be read",
          "   - ForestMaps found : (format   ) 0 / 4  ==> KO",
          "   + HeightMaps found : (format xxyy ) 4 / 4 : OK"}},
        {"Textures",
         Lang::French,
         {"* Recherche d'anomalies dans l'arborescence", "   - Répertoire Textures illisible",
          "   + Répertoire Airports présent", "   + Répertoire Autogen présent",
          "   + Répertoire Autogen\\Textures présent", "   + Répertoire ForestMaps présent",
          "   + Répertoire Heightmaps présent",
          "   - Erreur(s) détectée(s) dans l'arborescence du répertoire \\Landscapes\\S",
          "* Vérification des textures", "   + S.bmp est un BMP 32 bits",
          "* Taille de S.bmp : 128x128", "   - Répertoire Textures illisible",
          "   * Textures trouvées : (format   ) 0 / 4  ==> empty.dds sera utilisé pour 4 "
          "textures manquantes",
          "   + ForestMaps trouvées : (format xxyy ) 4 / 4 : OK",
          "   + HeightMaps trouvées : (format xxyy ) 4 / 4 : OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir dir;
        const fs::path L = dir.path() / "Landscapes/S";
        const std::string map = sample::bmp32File(platform::image::RgbaImage(128, 128));
        writeFile(L / "S.bmp", Bytes(map.begin(), map.end()));
        fs::create_directories(L / "Airports");
        writeFile(L / "Autogen/Textures/empty.dds", {1});
        for (const char* tile : {"0000", "0001", "0100", "0101"}) {
            writeFile(L / (std::string("Textures/t") + tile + ".dds"), {1});
            writeFile(L / (std::string("ForestMaps/") + tile + ".for"), {1});
            writeFile(L / (std::string("HeightMaps/h") + tile + ".tr3"), {1});
        }
        const Unreadable locked(L / c.folder);
        Harness h(dir.path().string(), c.lang);
        InstallationCheck(h.ctx, "S");
        const auto& lines = h.report.lines();
        const auto from = std::find(lines.begin(), lines.end(), c.lines.front());
        EXPECT_EQ(std::vector<std::string>(from, lines.end()), c.lines);
    }
}

} // namespace
} // namespace checking::testing
