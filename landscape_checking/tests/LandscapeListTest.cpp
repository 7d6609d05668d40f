#include "landscape_checking/core/LandscapeList.h"
#include "landscape_checking/core/FileSearch.h"
#include "landscape_checking/core/FolderRead.h"

#include "Fixtures.h"
#include "Permissions.h"

#include <gtest/gtest.h>

#include <array>
#include <utime.h>

#include <QFile>

using namespace checking;
using fixtures::Tree;

namespace {

void setModified(const std::string& path, const QDateTime& when) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Landscapes/Sample complete, Landscapes/Bare empty, plus what is skipped.
void buildBase(const Tree& t) {
    const std::string ini = t.file("base/Landscapes/Sample/Sample.ini",
                                   "[General]\nVersion=2.1\n"); // 22 bytes; 1200 in all
    setModified(ini, QDateTime(QDate(2023, 2, 7), QTime(12, 0)));
    t.file("base/Landscapes/Sample/Sample.tdm", std::string(100, 'a'));
    t.file("base/Landscapes/Sample/sample.TM3", std::string(78, 'b')); // another letter case
    t.file("base/Landscapes/Sample/Sample.trn", std::string(500, 'c'));
    t.file("base/Landscapes/Sample/Sample.obj", std::string(100, 'd'));
    t.file("base/Landscapes/Sample/Airports/FieldG.c3d", std::string(200, 'e'));
    t.folder("base/Landscapes/Sample/Textures");
    t.file("base/Landscapes/Sample/Autogen/Textures/t0001.dds", std::string(200, 'f'));
    t.folder("base/Landscapes/Bare");
    t.file("base/Landscapes/Bare/Bare.tm3");
    t.folder("base/Landscapes/.hidden");
    t.file("base/Landscapes/plain.txt");
}

} // namespace

TEST(LandscapeList, RowsOfAFixtureBase) {
    Tree t;
    buildBase(t);
    const std::string base = t.path("base");
    ASSERT_EQ(landscapeNames(base), (std::vector<std::string>{"Bare", "Sample"}));

    const TLandscapeRow sample = describeLandscape(base, "Sample", Lang::English);
    EXPECT_EQ(sample.name, "Sample");
    EXPECT_EQ(sample.version, "2.1");
    EXPECT_EQ(sample.origin, "V2+V3");
    EXPECT_EQ(sample.terrain, "OK");
    EXPECT_EQ(sample.airports, "OK");
    EXPECT_EQ(sample.objects, "OK");
    EXPECT_EQ(sample.textures, "OK");
    EXPECT_EQ(sample.texturesAutogen, "OK");
    EXPECT_EQ(sample.date, "07/02/2023");
    EXPECT_EQ(sample.size, "1 KB"); // 1200 bytes

    struct Case {
        Lang lang;
        const char *version, *origin, *missing, *size;
    } cases[] = {{Lang::English, ".ini missing", "V3", "Missing", "1 bytes"},
                 {Lang::French, ".ini absent", "V3", "Absent", "1 octets"}};
    for (const auto& c : cases) {
        const TLandscapeRow bare = describeLandscape(base, "Bare", c.lang);
        EXPECT_EQ(bare.version, c.version);
        EXPECT_EQ(bare.origin, c.origin);
        for (const std::string* cell :
             {&bare.terrain, &bare.airports, &bare.objects, &bare.textures, &bare.texturesAutogen})
            EXPECT_EQ(*cell, c.missing);
        EXPECT_EQ(bare.date, "-");
        EXPECT_EQ(bare.size, c.size);
    }
}

// A landscape folder that cannot be read says so once, in its version cell; its other cells
// are left empty rather than filled with what could not be looked at.
TEST(LandscapeList, UnreadableFolderSaysSoOnce) {
    const checking::testing::AsOrdinaryUser user;
    if (!user.ok())
        GTEST_SKIP() << "cannot run as an ordinary user";
    Tree t;
    t.file("b/Landscapes/Locked/Locked.ini", "[General]\nVersion=1\n");
    t.file("b/Landscapes/Locked/Locked.trn");
    const checking::testing::Unreadable locked(t.path("b/Landscapes/Locked"));
    for (const auto& [lang, cell] : {std::pair{Lang::English, "Directory cannot be read"},
                                     std::pair{Lang::French, "Répertoire illisible"}}) {
        const TLandscapeRow row = describeLandscape(t.path("b"), "Locked", lang);
        EXPECT_EQ(row.name, "Locked");
        EXPECT_EQ(row.version, cell);
        for (const std::string* other : {&row.origin, &row.terrain, &row.airports, &row.objects,
                                         &row.textures, &row.texturesAutogen, &row.date, &row.size})
            EXPECT_EQ(*other, "");
    }
}

// A folder named in Windows-1252 keeps its stored name, by which its files are found, and its
// cells are those of any complete landscape, its date included.
TEST(LandscapeList, Cp1252FolderKeepsItsStoredName) {
    Tree t;
    const std::string name = "Caf\xE9";
    const std::string folder = "b/Landscapes/" + name + "/";
    const std::string ini = t.file(folder + name + ".ini", "[General]\nVersion=1.0\n");
    const time_t when = QDateTime(QDate(2023, 2, 7), QTime(12, 0)).toSecsSinceEpoch();
    const utimbuf times{when, when};
    ASSERT_EQ(utime(ini.c_str(), &times), 0);
    for (const char* ext : {".tdm", ".tm3", ".trn", ".obj"})
        t.file(folder + name + ext);
    for (const char* sub : {"Airports", "Textures", "Autogen/Textures"})
        t.folder(folder + sub);
    ASSERT_EQ(landscapeNames(t.path("b")), std::vector<std::string>{name});
    const TLandscapeRow row = describeLandscape(t.path("b"), name, Lang::English);
    EXPECT_EQ(row.name, name);
    EXPECT_EQ(row.version, "1.0");
    EXPECT_EQ(row.origin, "V2+V3");
    for (const std::string* cell :
         {&row.terrain, &row.airports, &row.objects, &row.textures, &row.texturesAutogen})
        EXPECT_EQ(*cell, "OK");
    EXPECT_EQ(row.date, "07/02/2023");
    EXPECT_EQ(row.size, "26 bytes");
}

TEST(LandscapeList, OriginAndVersionEdges) {
    Tree t;
    t.file("b/Landscapes/A/A.ini", "[General]\nName=x\n"); // no version
    t.folder("b/Landscapes/B");
    t.file("b/Landscapes/C/C.tdm");
    EXPECT_EQ(describeLandscape(t.path("b"), "A", Lang::English).version, "");
    EXPECT_EQ(describeLandscape(t.path("b"), "B", Lang::English).origin, "Unknown");
    EXPECT_EQ(describeLandscape(t.path("b"), "B", Lang::French).origin, "Inconnue");
    EXPECT_EQ(describeLandscape(t.path("b"), "C", Lang::English).origin, "V2");
}

TEST(LandscapeList, BaseFolderSpellings) {
    Tree t;
    t.folder("b/landscapes/One"); // the folder in another letter case
    const std::string base = t.path("b");
    for (const std::string& spelling : {base, base + "/", base + "//"})
        EXPECT_EQ(landscapeNames(spelling), std::vector<std::string>{"One"}) << spelling;
    EXPECT_TRUE(landscapeNames(t.path("nothing")).empty());
    EXPECT_TRUE(landscapeNames("").empty());
}

TEST(FileSearch, RecursiveByExtensionInAnyCase) {
    Tree t;
    t.file("L/Autogen/b.c3d");
    t.file("L/Autogen/A.C3D");
    t.file("L/Autogen/sub/c.c3d");
    t.file("L/Autogen/sub/c.dds");
    t.file("L/Autogen/x.c3d.bak");
    t.folder("L/Autogen/dir.c3d");
    std::filesystem::create_directory_symlink(t.path("L/Autogen"), t.path("L/Autogen/sub/loop"));
    const auto found = findFiles(t.path("L/Autogen"), {".c3d"}, true);
    EXPECT_EQ(found, (std::vector<std::string>{t.path("L/Autogen/A.C3D"), t.path("L/Autogen/b.c3d"),
                                               t.path("L/Autogen/sub/c.c3d")}));
    EXPECT_EQ(findFiles(t.path("L/Autogen"), {".c3d"}, false).size(), 2u);
    EXPECT_EQ(findFiles(t.path("L"), {".x", ".cx", ".dds"}, true).size(), 1u);
    EXPECT_TRUE(findFiles(t.path("none"), {".c3d"}, true).empty());
    EXPECT_EQ(GetDirectorySize(t.path("L")), 5u); // the link is not followed
}

// While folder reads are kept, a folder is read once; they are dropped with the scope.
TEST(FileSearch, FolderReadsKeptOnlyWhileOpen) {
    Tree t;
    t.file("L/a.c3d");
    const auto count = [&] { return findFiles(t.path("L"), {".c3d"}, true).size(); };
    {
        const TFolderReads reads;
        EXPECT_EQ(count(), 1u);
        t.file("L/b.c3d");
        EXPECT_EQ(count(), 1u);
        EXPECT_EQ(readFolder(t.path("L")).entries.size(), 1u);
    }
    EXPECT_EQ(count(), 2u);
    EXPECT_FALSE(readFolder(t.path("none")).readable);
}

// One walk for several extensions gives each the list, in the order, of a search of its own.
TEST(FileSearch, EachExtensionAsItsOwnSearch) {
    Tree t;
    for (const char* name : {"L/b.dds", "L/A.C3D", "L/c.TGA", "L/a.dds", "L/sub/z.c3d",
                             "L/sub/Y.dds", "L/sub.c3d", "L/x.c3d.bak", "L/.dds", "L/n.tga"})
        t.file(name);
    t.folder("L/dir.c3d");
    t.file("L/" + std::string("\xEF\xBC\xA2.dds"));
    for (bool recursive : {true, false}) {
        const auto each = findFilesEach(t.path("L"), {".c3d", ".dds", ".tga", ".x"}, recursive);
        ASSERT_EQ(each.size(), 4u);
        EXPECT_EQ(each[0], findFiles(t.path("L"), {".c3d"}, recursive));
        EXPECT_EQ(each[1], findFiles(t.path("L"), {".dds"}, recursive));
        EXPECT_EQ(each[2], findFiles(t.path("L"), {".tga"}, recursive));
        EXPECT_TRUE(each[3].empty());
        // Searches of kept reads, each with other extensions, list in the same order.
        const TFolderReads reads;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(findFiles(t.path("L"), {std::array{".c3d", ".dds", ".tga"}[i]}, recursive),
                      each[i]);
    }
    EXPECT_EQ(findFilesEach(t.path("L"), {".dds"}, true)[0].size(), 4u);
}

// Names order with letter case folded, signs by their code, shorter first, and names the same
// but for case by their bytes.
TEST(FileSearch, AsciiNamesOrderWithCaseFolded) {
    Tree t;
    const std::vector<std::string> ordered{"[x.c3d", "_z.c3d", "A.c3d", "a.c3d",
                                           "a_.c3d", "ab.c3d", "B.c3d", "b.c3d"};
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        t.file("L/" + *it);
    std::vector<std::string> expected;
    for (const auto& name : ordered)
        expected.push_back(t.path("L/" + name));
    EXPECT_EQ(findFiles(t.path("L"), {".c3d"}, false), expected);
}

// Links to files count as the files; names beyond ASCII order and match as Qt folds their case
// (UTF-16 code units, not UTF-8 bytes: U+1D400 comes before U+FF22 there, after it here).
TEST(FileSearch, LinksToFilesAndNamesBeyondAscii) {
    Tree t;
    const std::string fullB = "\xEF\xBC\xA2.c3d", boldA = "\xF0\x9D\x90\x80.c3d";
    t.file("L/" + fullB);
    t.file("L/" + boldA);
    t.file("L/b.c3d");
    t.file("L/long.dd\xC5\xBF"); // long s folds to "s"
    t.file("elsewhere/model.bin");
    std::filesystem::create_symlink(t.path("elsewhere/model.bin"), t.path("L/linked.c3d"));
    std::filesystem::create_symlink(t.path("nothing"), t.path("L/dangling.c3d"));
    EXPECT_EQ(findFiles(t.path("L"), {".c3d"}, false),
              (std::vector<std::string>{t.path("L/b.c3d"), t.path("L/linked.c3d"),
                                        t.path("L/" + boldA), t.path("L/" + fullB)}));
    EXPECT_EQ(findFiles(t.path("L"), {".dds"}, false),
              std::vector<std::string>{t.path("L/long.dd\xC5\xBF")});
}
