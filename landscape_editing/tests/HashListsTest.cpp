/*
 * Checks the terrain, forest, autogen and airspace hash lists byte for byte against small
 * landscapes made in a temporary folder. A test puts tiles on disk under chosen names, runs an
 * export on the shared target, then reads back the list and what the message and progress
 * recorders caught. Expected sums come from TileChecksum itself, so the tests settle which file is
 * read, which patch index goes in and how lines are laid out, not the checksum's arithmetic. The
 * index of a patch is x * PatchesY + y.
 */
#include "landscape_editing/core/HashLists.h"
#include "LandscapeFixture.h"
#include "RecordBuilders.h"
#include "UnreadableFile.h"
#include "engine/KxChecksum.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using platform::RecordingMessages;
using platform::RecordingProgress;

// Byte i is seed * 31 + i * 7, cut to eight bits: seed 1 gives 31, 38, 45. The seeds used here
// differ in their first byte already, so a wrong sum shows that a wrong file was read.
Bytes Pattern(int seed, int size = 40) {
    Bytes b;
    for (int i = 0; i < size; ++i)
        b.push_back(std::uint8_t(seed * 31 + i * 7));
    return b;
}

// The decimal text a list should hold for these bytes at the given patch index.
std::string Sum(const Bytes& b, int index) {
    return std::to_string(TileChecksum(b.data(), b.size(), index));
}

class HashListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        dir = temp.path().toStdString() + "/Land/";
        QDir().mkpath(QString::fromStdString(dir));
        // Three columns of two patches: keys run from 000000 to 002001 and indexes from 0 to 5.
        // The sides differ so that mixing up x and y would change the lists.
        target = {dir, "Land", 3, 2};
    }
    std::string List(const char* ext) const { return dir + "Land" + ext; }

    QTemporaryDir temp;
    std::string dir;
    THashTarget target;
    RecordingMessages messages;
    RecordingProgress progress;
};

// Patches 001001 and 002000 have no file and so get no line, while the empty tile of 001000 gets a
// 0. For 002001 the float tile wins even though its name has two digits and the .tr3 has three;
// its index is 2 * 2 + 1 = 5.
TEST_F(HashListsTest, TerrainListTakesFloatTileThenThreeDigitThenTwoDigitName) {
    const Bytes a = Pattern(1), b = Pattern(2), c = Pattern(3), stale = Pattern(4);
    WriteFile(dir + "HeightMaps/h000000.tr3", a);
    WriteFile(dir + "HeightMaps/h0000.tr3", stale); // shadowed by the three-digit name
    WriteFile(dir + "HeightMaps/h0001.tr3", b);     // only the two-digit name
    WriteFile(dir + "HeightMaps/h001000.tr3", {});  // empty tile: checksum 0
    WriteFile(dir + "HeightMaps/h002001.tr3", stale);
    WriteFile(dir + "HeightMaps/22.5m/h0201.tr3f", c); // float tile wins over the .tr3

    ASSERT_TRUE(ExportTHA(target, progress, messages));

    EXPECT_EQ(ReadText(List(".tha")), "000000 " + Sum(a, 0) + "\r\n000001 " + Sum(b, 1) +
                                          "\r\n001000 0\r\n002001 " + Sum(c, 5) + "\r\n");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "THA exported.");
    EXPECT_EQ(messages.shown()[0].caption, "Info");

    const auto& events = progress.events();
    // A start, one step for each column and an end: progress counts x, not patches, so the maximum
    // is 3 - 1 = 2.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].call, RecordingProgress::Call::Start);
    EXPECT_EQ(events[0].text, "Exporting THA");
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(events[1 + x].call, RecordingProgress::Call::Step);
        EXPECT_EQ(events[1 + x].position, x);
        EXPECT_EQ(events[1 + x].maximum, 2);
    }
    EXPECT_EQ(events[4].call, RecordingProgress::Call::End);
}

// With no tiles at all, the terrain list leaves out each patch and ends up empty, yet it still
// replaces the old file; the forest list writes a 0 for all six.
TEST_F(HashListsTest, EmptyLandscapeGivesEmptyTerrainListAndZeroForestLines) {
    WriteFile(List(".tha"), Pattern(1)); // replaced
    ASSERT_TRUE(ExportTHA(target, progress, messages));
    ASSERT_TRUE(ExportFHA(target, progress, messages));
    EXPECT_EQ(ReadText(List(".tha")), "");
    EXPECT_EQ(ReadText(List(".fha")),
              "000000 0\r\n000001 0\r\n001000 0\r\n001001 0\r\n002000 0\r\n002001 0\r\n");
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"THA exported.", "FHA exported."}));
}

TEST_F(HashListsTest, ForestListHashesSameTileDifferentlyPerPatch) {
    const Bytes tile = Pattern(7);
    WriteFile(dir + "ForestMaps/000001.for", tile);
    WriteFile(dir + "ForestMaps/0200.for", tile);
    ASSERT_TRUE(ExportFHA(target, progress, messages));
    const std::string at1 = Sum(tile, 1), at4 = Sum(tile, 4);
    // Guards the test itself: the same bytes must sum differently at index 1 (patch 0, 1) and
    // index 4 (patch 2, 0), or the list below could not show a wrong index.
    EXPECT_NE(at1, at4);
    EXPECT_EQ(ReadText(List(".fha")), "000000 0\r\n000001 " + at1 +
                                          "\r\n001000 0\r\n001001 0\r\n002000 " + at4 +
                                          "\r\n002001 0\r\n");
    EXPECT_EQ(progress.events()[0].text, "Exporting FHA");
}

// A missing file leaves the key alone on its line, while an empty one still gets a digest. The
// digest is the plain MD5 of the file, with no patch index in it.
TEST_F(HashListsTest, AutogenListHoldsMd5OrKeyAlone) {
    WriteText(dir + "Autogen/o000001.c3d", "abc");
    WriteFile(dir + "Autogen/o0100.c3d", {});
    target.PatchesX = 2;
    ASSERT_TRUE(ExportOHA(target, progress, messages));
    EXPECT_EQ(ReadText(List(".oha")), "000000\r\n000001 900150983cd24fb0d6963f7d28e17f72\r\n"
                                      "001000 d41d8cd98f00b204e9800998ecf8427e\r\n001001\r\n");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"OHA exported."});
    EXPECT_EQ(progress.events()[0].text, "Exporting OHA");
}

TEST_F(HashListsTest, AirspaceHashIsOneLineWithIndexZero) {
    ASSERT_FALSE(ExportAHA(target, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "*.air file not found.");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_FALSE(std::filesystem::exists(List(".aha")));

    const Bytes air = Pattern(5, 300);
    WriteFile(List(".air"), air);
    // The earlier error is still in the recorder, which is why the last message is looked at
    // below.
    ASSERT_TRUE(ExportAHA(target, messages));
    EXPECT_EQ(ReadText(List(".aha")), Sum(air, 0) + "\r\n");
    EXPECT_EQ(messages.shown().back().text, "AHA exported.");
}

// A file that exists but cannot be read used to be digested as no bytes, giving a list that
// looked valid. Each export must name it and keep the old list.
TEST_F(HashListsTest, UnreadableFileIsAnErrorAndKeepsOldList) {
    struct Case {
        const char* file;
        const char* list;
        // One signature for all four exports; the airspace wrapper drops the progress, which that
        // export does not take.
        bool (*run)(const THashTarget&, RecordingProgress&, RecordingMessages&);
    };
    const Case cases[] = {
        {"HeightMaps/h001001.tr3", ".tha",
         [](const THashTarget& t, RecordingProgress& p, RecordingMessages& m) {
             return ExportTHA(t, p, m);
         }},
        {"ForestMaps/001001.for", ".fha",
         [](const THashTarget& t, RecordingProgress& p, RecordingMessages& m) {
             return ExportFHA(t, p, m);
         }},
        {"Autogen/o001001.c3d", ".oha",
         [](const THashTarget& t, RecordingProgress& p, RecordingMessages& m) {
             return ExportOHA(t, p, m);
         }},
        {"Land.air", ".aha",
         [](const THashTarget& t, RecordingProgress&, RecordingMessages& m) {
             return ExportAHA(t, m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QDir().mkpath(
            QString::fromStdString(std::filesystem::path(dir + c.file).parent_path().string()));
        const std::string bad = UnreadableFile(dir + c.file);
        if (bad.empty())
            GTEST_SKIP() << "no unreadable file can be made here";
        WriteText(List(c.list), "old\r\n");
        // Fresh recorders for each case, so that the single message and the closed progress belong
        // to this export alone.
        RecordingMessages m;
        RecordingProgress p;
        EXPECT_FALSE(c.run(target, p, m));
        ASSERT_EQ(m.shown().size(), 1u);
        EXPECT_EQ(m.shown()[0].caption, "Error");
        EXPECT_NE(m.shown()[0].text.find(c.file), std::string::npos) << m.shown()[0].text;
        EXPECT_EQ(ReadText(List(c.list)), "old\r\n");
        EXPECT_FALSE(p.active());
        std::filesystem::remove(bad);
    }
}

// Tiles are found by one listing per folder. A listed name that is not a file counts as a
// missing tile and gives way to the next name form; a pipe must not hang the export.
TEST_F(HashListsTest, NamesThatAreNotFilesGiveWayAndLetterCaseIsIgnored) {
    namespace fs = std::filesystem;
    // A pipe without a writer blocks whoever opens it for reading, so the export has to look at
    // the type of a name first. The link at 001001 resolves inside its own folder to 0000.for and
    // is hashed with its own index, 3.
    const Bytes tile = Pattern(6);
    const std::string forest = dir + "FORESTMAPS/";           // the folder in another letter case
    fs::create_directories(forest + "000000.for");            // a folder
    WriteFile(forest + "0000.for", tile);                     // found instead
    fs::create_symlink("nowhere.for", forest + "000001.for"); // a broken link
    ASSERT_EQ(::mkfifo((forest + "001000.for").c_str(), 0600), 0); // a pipe
    fs::create_symlink("0000.for", forest + "001001.for");         // a link to a tile
    WriteFile(forest + "002001.FOR", tile);

    ASSERT_TRUE(ExportFHA(target, progress, messages));
    EXPECT_EQ(ReadText(List(".fha")), "000000 " + Sum(tile, 0) +
                                          "\r\n000001 0\r\n001000 0\r\n001001 " + Sum(tile, 3) +
                                          "\r\n002000 0\r\n002001 " + Sum(tile, 5) + "\r\n");
}

TEST_F(HashListsTest, CommandLineListsHaveEveryPatchAndMatchTheMenuOtherwise) {
    WriteFile(dir + "HeightMaps/h000001.tr3", Pattern(1));
    WriteFile(dir + "HeightMaps/h0200.tr3", Pattern(2));
    WriteFile(dir + "ForestMaps/001001.for", Pattern(3));
    WriteTerrainAndForestLists(target);
    // Both lists are read now because the menu export below writes over Land.fha.
    const std::string tha = ReadText(List(".tha")), fha = ReadText(List(".fha"));
    EXPECT_EQ(tha, "000000 0\r\n000001 " + Sum(Pattern(1), 1) +
                       "\r\n001000 0\r\n001001 0\r\n002000 " + Sum(Pattern(2), 4) +
                       "\r\n002001 0\r\n");
    ASSERT_TRUE(ExportFHA(target, progress, messages));
    EXPECT_EQ(ReadText(List(".fha")), fha);
}

} // namespace
