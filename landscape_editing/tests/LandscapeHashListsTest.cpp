/*
 * Exports the checksum lists of a landscape (.tha, .fha, .oha and .aha) and checks the autogen
 * files against the .oha list. The fixture writes a full landscape, each test adds or changes
 * tiles and opens the document, and the lists are read back line by line. Expected sums are
 * computed from the same bytes with TileChecksum or the md5sum program. Messages and progress
 * events are recorded from the end of the opening, so Open must come before any check of them.
 */
#include "LandscapeFixture.h"
#include "RecordBuilders.h"
#include "engine/KxChecksum.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::RecordingProgress;

// The sum depends on the tile's index as well as its bytes, and is written in decimal.
std::string TileSum(const Bytes& b, int index) {
    return std::to_string(TileChecksum(b.data(), b.size(), index));
}

// Gives different bytes for each seed the tests use: seed 1 starts 29, 34, 39 and seed 2 starts
// 58, 63, 68. The lists sum raw bytes, so this need not be a valid tile.
Bytes TilePattern(int seed, int size = 64) {
    Bytes b;
    for (int i = 0; i < size; ++i)
        b.push_back(std::uint8_t(seed * 29 + i * 5));
    return b;
}

// The lines of a list; every one, the last included, must end in CR LF.
std::vector<std::string> CrLfLines(const std::string& path) {
    const Bytes b = ReadFile(path);
    const std::string text(b.begin(), b.end());
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // A CR or LF before the next CR LF pair is a stray one. In "a\nb\r\n" the pair is at 3 but
        // an LF is at 1, so the line is rejected. The lines found so far are still returned.
        if (end == std::string::npos || text.find('\n', at) < end || text.find('\r', at) < end) {
            ADD_FAILURE() << path << ": a line without CR LF after \"" << text.substr(at) << "\"";
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The digest md5sum gives for a file.
std::string Md5sum(const std::string& path) {
    QProcess md5sum;
    md5sum.start("md5sum", {QString::fromStdString(path)});
    // Also covers a md5sum that cannot be started. The text returned matches no digest, so the
    // comparison in the test fails.
    if (!md5sum.waitForFinished() || md5sum.exitCode() != 0)
        return "md5sum failed";
    // The output is the digest of 32 hex digits followed by the file name.
    return md5sum.readAllStandardOutput().left(32).toStdString();
}

// The fixture landscape "Land" (4 x 3 patches) in a folder of another name, so that the lists
// must go to the document's folder under the document's name.
struct LandscapeHashListsTest : ::testing::Test {
    // Must stay before dir, which is built from its path.
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString() + "/Alps/";
    platform::RecordingMessages messages;
    RecordingProgress progress;
    std::size_t opened = 0; // progress events of the opening

    // The progress events since the document was opened.
    std::vector<RecordingProgress::Event> Events() const {
        return {progress.events().begin() + std::ptrdiff_t(opened), progress.events().end()};
    }

    // The files exist before the test body runs, so a test can add or replace some before it calls
    // Open.
    LandscapeHashListsTest() { fixture::WriteFull(dir); }

    // With services false the document gets no sinks at all. The recorded progress is not cleared
    // after opening; its length is kept in opened and Events skips that many entries.
    std::unique_ptr<TLandscape> Open(bool services = true) {
        TLandscapeSettings settings;
        settings.ViewWidth = 64;
        settings.ViewHeight = 48;
        TLandscapeServices with;
        if (services)
            with = {&messages, &progress, nullptr, nullptr, nullptr};
        auto land = std::make_unique<TLandscape>(dir + "Land", settings, with);
        messages.clear();
        opened = progress.events().size();
        return land;
    }
    std::string List(const char* ext) const { return dir + "Land" + ext; }
};

TEST_F(LandscapeHashListsTest, TerrainAndForestListsCoverTheDocumentsGrid) {
    const Bytes tile11 = ReadFile(dir + "HeightMaps/h001001.tr3");
    const Bytes tile32 = ReadFile(dir + "HeightMaps/h0302.tr3");
    const Bytes floatTile = TilePattern(1), forest = TilePattern(2);
    WriteFile(dir + "HeightMaps/22.5m/h000002.tr3f", floatTile);
    WriteFile(dir + "HeightMaps/h000002.tr3", TilePattern(3)); // the float tile wins
    // A tile under its two-digit name is still listed under the three-digit key, here 000001.
    WriteFile(dir + "ForestMaps/0001.for", forest);
    WriteFile(dir + "ForestMaps/003002.for", forest); // the same tile at another patch
    WriteFile(dir + "ForestMaps/002000.for", {});     // empty: 0, as if missing
    const auto land = Open();

    ASSERT_TRUE(land->ExportTHA());
    // The index is x * 3 + y, counting up each column of three patches: (0, 2) gives 2, (1, 1)
    // gives 4 and (3, 2) gives 11.
    EXPECT_EQ(CrLfLines(List(".tha")), (std::vector<std::string>{"000002 " + TileSum(floatTile, 2),
                                                                 "001001 " + TileSum(tile11, 4),
                                                                 "003002 " + TileSum(tile32, 11)}));
    ASSERT_TRUE(land->ExportFHA());
    EXPECT_EQ(CrLfLines(List(".fha")),
              (std::vector<std::string>{"000000 0", "000001 " + TileSum(forest, 1), "000002 0",
                                        "001000 0", "001001 0", "001002 0", "002000 0", "002001 0",
                                        "002002 0", "003000 0", "003001 0",
                                        "003002 " + TileSum(forest, 11)}));
    // The same bytes must give different sums at two patches; otherwise the .fha check could not
    // show a wrong index.
    EXPECT_NE(TileSum(forest, 1), TileSum(forest, 11));

    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"THA exported.", "FHA exported."}));
    EXPECT_EQ(messages.shown()[0].caption, "Info");
    // Each export: start, a step per patch column (0..3 of 3), end.
    const auto events = Events();
    // Two exports of six events each. The second starts at event 6, has its steps at 7 to 10 and
    // ends at 11. The maximum is the last column's index, 3, not the number of columns.
    ASSERT_EQ(events.size(), 12u);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(events[e * 6].text, e == 0 ? "Exporting THA" : "Exporting FHA");
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(events[e * 6 + 1 + x].position, x);
            EXPECT_EQ(events[e * 6 + 1 + x].maximum, 3);
        }
        EXPECT_EQ(events[e * 6 + 5].call, RecordingProgress::Call::End);
    }
}

TEST_F(LandscapeHashListsTest, AutogenDigestsAreThoseOfMd5sumAndAirspaceNeedsItsFile) {
    WriteFile(dir + "Autogen/o000001.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    WriteFile(dir + "Autogen/o0200.c3d", fixture::BoxModel(0, 0, 0, 2, 2, 2));
    // An empty model still counts as a file and gets the digest of no bytes, unlike an empty
    // forest tile, which is listed as 0.
    WriteFile(dir + "Autogen/o003002.c3d", {});
    const auto land = Open();

    ASSERT_TRUE(land->ExportOHA());
    const std::vector<std::string> oha = CrLfLines(List(".oha"));
    ASSERT_EQ(oha.size(), 12u);
    // Patches without a model keep their line, but it holds the key alone, with no 0 after it.
    const std::vector<std::string> keysOnly = {"000000", "000002", "001000", "001001", "001002",
                                               "002001", "002002", "003000", "003001"};
    EXPECT_EQ(oha[1], "000001 " + Md5sum(dir + "Autogen/o000001.c3d"));
    EXPECT_EQ(oha[6], "002000 " + Md5sum(dir + "Autogen/o0200.c3d"));
    EXPECT_EQ(oha[11], "003002 " + Md5sum(dir + "Autogen/o003002.c3d"));
    for (const std::string& key : keysOnly)
        EXPECT_NE(std::find(oha.begin(), oha.end(), key), oha.end()) << key;
    EXPECT_EQ(Events().front().text, "Exporting OHA");

    // Without the .air file the export returns false, shows an error and leaves no list behind.
    EXPECT_FALSE(land->ExportAHA());
    EXPECT_EQ(messages.shown().back().text, "*.air file not found.");
    EXPECT_EQ(messages.shown().back().caption, "Error");
    EXPECT_FALSE(std::filesystem::exists(List(".aha")));
    const Bytes air = TilePattern(4, 500);
    WriteFile(List(".air"), air);
    ASSERT_TRUE(land->ExportAHA());
    // The list is a single sum, computed with index 0 and without a key.
    EXPECT_EQ(CrLfLines(List(".aha")), std::vector<std::string>{TileSum(air, 0)});
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"OHA exported.", "*.air file not found.",
                                                          "AHA exported."}));
}

// The error list goes to "AutogenErrors.txt" in the current folder, the program's own folder
// once a landscape is open.
TEST_F(LandscapeHashListsTest, AutogenCheckSavesItsErrorsInTheCurrentFolder) {
    const Bytes box = fixture::BoxModel(0, 0, 0, 1, 1, 1);
    WriteFile(dir + "Autogen/o000002.c3d", box);
    WriteFile(dir + "Autogen/o001001.c3d", box);
    // A model cut off after 40 bytes. It is hashed as it stands and not changed later, so its hash
    // agrees and only loading it can fail.
    WriteFile(dir + "Autogen/o003000.c3d", Bytes(box.begin(), box.begin() + 40));
    const auto land = Open();
    ASSERT_TRUE(land->ExportOHA());
    // The changes come after the export so that the list is out of date: one model is gone and
    // another is taller than when it was hashed.
    std::filesystem::remove(dir + "Autogen/o000002.c3d");
    WriteFile(dir + "Autogen/o001001.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 2));

    const std::string work = temp.path().toStdString() + "/Program";
    QDir().mkpath(QString::fromStdString(work));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work)));
    // Drops the message and events of ExportOHA, leaving those of the check to be counted.
    messages.clear();
    opened = progress.events().size();
    const std::vector<std::string> errors = land->CheckAutogen();
    // The current folder belongs to the whole process. It is restored before the assertions, since
    // a failed ASSERT leaves the test body at once and later tests would run in the wrong folder.
    QDir::setCurrent(before);

    const std::string a = dir + "Autogen/o";
    // Errors come in patch order: (0, 2), (1, 1), (3, 0). Patches with neither a model nor a hash
    // give none.
    const std::vector<std::string> expected = {
        a + "000002.c3d does not exist but has a non zero hash.",
        a + "001001.c3d has a wrong hash.", a + "003000.c3d can not be loaded."};
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(CrLfLines(work + "/AutogenErrors.txt"), expected);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Errors");
    // The message repeats the whole list after an empty line, and each error ends in CR LF.
    EXPECT_EQ(messages.shown()[0].text, "Errors saved to AutogenErrors.txt.\r\n\r\n" + expected[0] +
                                            "\r\n" + expected[1] + "\r\n" + expected[2] + "\r\n");
    EXPECT_EQ(Events().size(), 6u); // start, four columns, end
}

// A document opened without a window has no message or progress sink; the lists still work.
TEST_F(LandscapeHashListsTest, DocumentWithoutServicesWritesSilently) {
    const auto land = Open(false);
    EXPECT_TRUE(land->ExportTHA());
    // The two height tiles that WriteFull writes, (1, 1) and (3, 2).
    EXPECT_EQ(CrLfLines(List(".tha")).size(), 2u);
    // With nowhere to show the error, the return value alone tells that the .air file is missing.
    EXPECT_FALSE(land->ExportAHA());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(Events().empty());
}

} // namespace
