/*
 * Exports the clipped airspace of a small landscape and compares the rewritten .air file, its
 * _orig backup and the message shown. Each test opens the document through the fixture, writes an
 * OpenAir file beside the terrain if it needs one, and then calls ExportClippedAirspace. The file
 * is looked up at export time, so it can be written after the document is opened.
 */
#include "LandscapeFixture.h"
#include "OpenAirText.h"
#include "RecordBuilders.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/RecordingMessages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The OpenAir text of a point of the fixture landscape (7710 x 5790 m).
std::string Point(float x, float y) {
    return OpenAirPoint(x, y, TestHeader(fixture::kWidth, fixture::kHeight, fixture::kResolution));
}

struct LandscapeAirspaceTest : ::testing::Test {
    // Declared before dir, whose initializer takes the path from it.
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString() + "/Alps/";
    platform::RecordingMessages messages;

    // Writes the terrain first because the document is opened from it. Messages of the opening are
    // cleared, so the tests count only those of the export. The document gets a pointer to
    // messages, so it must not outlive the fixture.
    std::unique_ptr<TLandscape> Open() {
        fixture::WriteTerrain(dir);
        TLandscapeSettings settings;
        settings.ViewWidth = 64;
        settings.ViewHeight = 48;
        auto land =
            std::make_unique<TLandscape>(dir + "Land", settings, TLandscapeServices{&messages});
        messages.clear();
        return land;
    }
    std::string Read(const std::string& name) const {
        const Bytes b = ReadFile(dir + name);
        return std::string(b.begin(), b.end());
    }
};

// The landscape is 7710 m wide, so the block with points at x = 8000 and 9000 is dropped together
// with the comment after it. The class E block goes too, although its point lies inside. What
// remains gets CR LF line ends.
TEST_F(LandscapeAirspaceTest, ClipsTheAirFileToTheDocumentTwice) {
    const auto land = Open();
    const std::string text = "* Alps\n"
                             "AC R\nAN On the landscape\nAL GND\nAH FL95\nDP " +
                             Point(100, 100) + "\nDP " + Point(7000, 5000) +
                             "\n\nAC R\nAN East of it\nDP " + Point(8000, 100) + "\nDP " +
                             Point(9000, 5000) + "\n* end of the east block\n" +
                             "AC E\nAN Class E\nDP " + Point(100, 100) + "\n";
    WriteText(dir + "Land.air", text);
    const std::string clipped = "* Alps\r\nAC R\r\nAN On the landscape\r\nAL GND\r\nAH FL95\r\n"
                                "DP " +
                                Point(100, 100) + "\r\nDP " + Point(7000, 5000) + "\r\n\r\n";

    land->ExportClippedAirspace();
    EXPECT_EQ(Read("Land.air"), clipped);
    std::string backup = text;
    // The backup has the whole input, but with CR LF. Inserting the CR moves the LF one place on,
    // so the search resumes two further; a smaller step would find the same LF again without end.
    for (std::size_t at = 0; (at = backup.find('\n', at)) != std::string::npos; at += 2)
        backup.insert(at, "\r");
    EXPECT_EQ(Read("Land.air_orig"), backup);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Clipped and cleaned airspace saved to " + dir + "Land.air");
    EXPECT_EQ(messages.shown()[0].caption, "Info");
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::Ok);

    // Clipping the clipped file changes nothing, but the backup is replaced as well and now holds
    // the clipped text.
    land->ExportClippedAirspace();
    EXPECT_EQ(Read("Land.air"), clipped);
    EXPECT_EQ(Read("Land.air_orig"), clipped);
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_F(LandscapeAirspaceTest, FileFoundInAnyLetterCase) {
    const auto land = Open();
    WriteText(dir + "LAND.Air", "AC R\nDP " + Point(100, 100) + "\n");
    land->ExportClippedAirspace();
    // The output, the backup and the message keep the name as found on disk, not the document's
    // spelling.
    EXPECT_EQ(Read("LAND.Air"), "AC R\r\nDP " + Point(100, 100) + "\r\n");
    EXPECT_EQ(Read("LAND.Air_orig"), Read("LAND.Air"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Clipped and cleaned airspace saved to " +
                                                         dir + "LAND.Air"});
}

// Without an .air file the export throws before it writes a backup or shows a message; the caller
// has to report it.
TEST_F(LandscapeAirspaceTest, MissingFileRaisesWithoutMessage) {
    const auto land = Open();
    EXPECT_THROW(land->ExportClippedAirspace(), std::runtime_error);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(dir + "Land.air_orig"));
}

} // namespace
