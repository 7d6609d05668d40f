/*
 * Runs WriteHashLists on an install folder and a landscape name, the way a run without a window
 * does. It takes the patch grid from the terrain file and writes the terrain and forest lists
 * together. Success returns 0 and shows no message; each failure tried here returns non-zero with
 * one message and leaves the lists alone.
 */
#include "landscape_editing/core/HashMode.h"
#include "RecordBuilders.h"
#include "UnreadableFile.h"
#include "engine/KxChecksum.h"
#include "landscape_editing/core/HashLists.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Takes away one thing less each time: first the install folder is missing, then the landscape's
// folder, then only its terrain file. Each call adds one message, hence three.
TEST(HashModeTest, MissingInstallOrLandscapeWritesNothingAndFails) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    platform::RecordingMessages messages;
    EXPECT_NE(WriteHashLists(install + "nowhere/", "Land", messages), 0);
    EXPECT_NE(WriteHashLists(install, "Land", messages), 0);
    QDir().mkpath(QString::fromStdString(install + "Landscapes/Land"));
    EXPECT_NE(WriteHashLists(install, "Land", messages), 0);
    EXPECT_EQ(messages.shown().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(install + "Landscapes/Land/Land.tha"));
}

// Tiles that the editor itself writes carry three-digit names; they used to hash as 0 here.
TEST(HashModeTest, WritesBothListsWithEveryPatchFromThreeDigitTiles) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    const std::string dir = install + "Landscapes/Land/";
    // Sizes of 129 and 193, 64 for each patch plus 1, make 2 by 3 patches, so keys run to 001002,
    // whose index is 1 * 3 + 2 = 5.
    WriteFile(dir + "Land.trn", TrnFile(2 * 64 + 1, 3 * 64 + 1, 30, [](int, int) { return 1; }));
    const Bytes tile(50, 7), forest(20, 3);
    WriteFile(dir + "HeightMaps/h001002.tr3", tile);
    WriteFile(dir + "HeightMaps/h0000.tr3", tile);
    WriteFile(dir + "ForestMaps/000001.for", forest);

    platform::RecordingMessages messages;
    ASSERT_EQ(WriteHashLists(install, "Land", messages), 0);
    EXPECT_TRUE(messages.shown().empty());

    const auto sum = [](const Bytes& b, int p) {
        return std::to_string(TileChecksum(b.data(), b.size(), p));
    };
    EXPECT_EQ(ReadText(dir + "Land.tha"), "000000 " + sum(tile, 0) +
                                              "\r\n000001 0\r\n000002 0\r\n001000 0\r\n001001 0\r\n"
                                              "001002 " +
                                              sum(tile, 5) + "\r\n");
    // Kept as a string, since the export below rewrites the file.
    const std::string fha = ReadText(dir + "Land.fha");
    EXPECT_EQ(fha, "000000 0\r\n000001 " + sum(forest, 1) +
                       "\r\n000002 0\r\n001000 0\r\n001001 0\r\n001002 0\r\n");

    // The menu export of the same landscape gives the same forest list.
    platform::RecordingProgress progress;
    ASSERT_TRUE(ExportFHA({dir, "Land", 2, 3}, progress, messages));
    EXPECT_EQ(ReadText(dir + "Land.fha"), fha);
}

// A tile that exists but cannot be read ends the run with its name; neither list is replaced.
TEST(HashModeTest, UnreadableTileIsNamedAndNoListIsWritten) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    const std::string dir = install + "Landscapes/Land/";
    WriteFile(dir + "Land.trn", TrnFile(2 * 64 + 1, 64 + 1, 30, [](int, int) { return 1; }));
    WriteFile(dir + "HeightMaps/h000000.tr3", Bytes(50, 7));
    if (UnreadableFile(dir + "ForestMaps/001000.for").empty())
        GTEST_SKIP() << "no unreadable file can be made here";
    // The terrain tile is readable and only a forest tile is not, so an unchanged terrain list
    // shows that the forest tiles are read before either list is written.
    WriteText(dir + "Land.tha", "old\r\n");

    platform::RecordingMessages messages;
    EXPECT_NE(WriteHashLists(install, "Land", messages), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("ForestMaps/001000.for"), std::string::npos)
        << messages.shown()[0].text;
    EXPECT_EQ(ReadText(dir + "Land.tha"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "Land.fha"));
    std::filesystem::remove(dir + "ForestMaps/001000.for");
}

} // namespace
