/*
 * Checks the comparison of the Autogen model files with the hash list Land.oha. The tests write
 * models, let ExportDigests record them in the list, then change models or list and run
 * CheckAutogen. What it finds shows in up to three places: the returned lines, one message box and
 * the error file. The message and progress recorders of the fixture take only what the check
 * itself reports, because the export uses its own.
 */
#include "LandscapeFixture.h"
#include "RecordBuilders.h"
#include "UnreadableFile.h"
#include "landscape_editing/core/HashLists.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class AutogenCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        dir = temp.path().toStdString() + "/Land/";
        errorsFile = temp.path().toStdString() + "/AutogenErrors.txt";
        QDir().mkpath(QString::fromStdString(dir + "Autogen"));
        // A grid of 2 by 3 patches: x runs from 0 to 1 and y from 0 to 2, so the exported list has
        // six lines.
        target = {dir, "Land", 2, 3};
    }
    // Writes the .oha the menu export gives for the models as they are now.
    void ExportDigests() {
        platform::RecordingMessages m;
        platform::RecordingProgress p;
        ASSERT_TRUE(ExportOHA(target, p, m));
    }

    QTemporaryDir temp;
    std::string dir, errorsFile;
    THashTarget target;
    platform::RecordingMessages messages;
    platform::RecordingProgress progress;
};

TEST_F(AutogenCheckTest, CleanModelsAndListAreOk) {
    WriteFile(dir + "Autogen/o000001.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    // A name with two digits per coordinate, here x 1 and y 0, beside one with three. The four
    // patches without a model must not be reported either.
    WriteFile(dir + "Autogen/o0100.c3d", fixture::BoxModel(0, 0, 0, 2, 2, 2));
    ExportDigests();
    EXPECT_TRUE(CheckAutogen(target, progress, messages, errorsFile).empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Autogen c3d files and hashlist OK.");
    EXPECT_EQ(messages.shown()[0].caption, "Info");
    EXPECT_FALSE(std::filesystem::exists(errorsFile));
    EXPECT_EQ(progress.events().front().text,
              "Checking autogen for files which can not be loaded and files with a wrong hash");
    EXPECT_FALSE(progress.active());
}

TEST_F(AutogenCheckTest, ReportsEachKindInPatchOrderAndGoesOnAfterBrokenModel) {
    const Bytes box = fixture::BoxModel(0, 0, 0, 1, 1, 1);
    WriteFile(dir + "Autogen/o000000.c3d", box);
    // Half a model still gets its line in the list, so its hash agrees later; it is reported
    // because it cannot be loaded.
    WriteFile(dir + "Autogen/o000002.c3d", Bytes(box.begin(), box.begin() + box.size() / 2));
    WriteFile(dir + "Autogen/o001000.c3d", box);
    WriteFile(dir + "Autogen/o001002.c3d", box);
    ExportDigests();
    // Afterwards: (0,0) deleted, (1,0) changed, (1,1) added with a seven-character line.
    std::filesystem::remove(dir + "Autogen/o000000.c3d");
    WriteFile(dir + "Autogen/o001000.c3d", fixture::BoxModel(0, 0, 0, 3, 1, 1));
    WriteFile(dir + "Autogen/o001001.c3d", box);
    std::string oha = ReadText(dir + "Land.oha");
    // The patch had no model at export, so its line is just the six digits. The added blank gives
    // a line with a separator and an empty hash, which is accepted as a line and then differs from
    // the model now present.
    oha.replace(oha.find("001001"), 6, "001001 ");
    WriteText(dir + "Land.oha", oha);

    const std::vector<std::string> errors = CheckAutogen(target, progress, messages, errorsFile);
    const std::string a = dir + "Autogen/o";
    // The untouched 001002 is absent here, which shows that the check went past the broken model
    // and still found a good one.
    const std::vector<std::string> expected = {
        a + "000000.c3d does not exist but has a non zero hash.",
        a + "000002.c3d can not be loaded.",
        a + "001000.c3d has a wrong hash.",
        a + "001001.c3d has a wrong hash.",
    };
    EXPECT_EQ(errors, expected);
    const std::string lines =
        expected[0] + "\r\n" + expected[1] + "\r\n" + expected[2] + "\r\n" + expected[3] + "\r\n";
    EXPECT_EQ(ReadText(errorsFile), lines);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Errors");
    // The box names the error file without its folder and repeats its lines, each ended by CR LF,
    // the last included.
    EXPECT_EQ(messages.shown()[0].text, "Errors saved to AutogenErrors.txt.\r\n\r\n" + lines);
}

// A model that exists but cannot be read is never digested as no bytes: it is reported by
// name and the check goes on to the next patch.
TEST_F(AutogenCheckTest, UnreadableModelIsReportedAndTheCheckGoesOn) {
    WriteFile(dir + "Autogen/o000001.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    WriteFile(dir + "Autogen/o001002.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    ExportDigests();
    // The readable model has to go first, so that an unreadable one can take its name. Its hash
    // stays in the list, and the wording tells "can not be loaded" from a file that does not
    // exist.
    std::filesystem::remove(dir + "Autogen/o000001.c3d");
    if (UnreadableFile(dir + "Autogen/o000001.c3d").empty())
        GTEST_SKIP() << "no unreadable file can be made here";
    WriteFile(dir + "Autogen/o001002.c3d", fixture::BoxModel(0, 0, 0, 2, 1, 1));
    EXPECT_EQ(CheckAutogen(target, progress, messages, errorsFile),
              (std::vector<std::string>{dir + "Autogen/o000001.c3d can not be loaded.",
                                        dir + "Autogen/o001002.c3d has a wrong hash."}));
    std::filesystem::remove(dir + "Autogen/o000001.c3d");
}

TEST_F(AutogenCheckTest, TwoDigitNameIsCheckedFirst) {
    WriteFile(dir + "Autogen/o0001.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    ExportDigests(); // finds the two-digit file too
    // Both names stand for patch (0, 1), but this box differs from the one in the list. Had the
    // three-digit name been preferred, a wrong hash would be reported.
    WriteFile(dir + "Autogen/o000001.c3d", fixture::BoxModel(0, 0, 0, 5, 5, 5));
    EXPECT_TRUE(CheckAutogen(target, progress, messages, errorsFile).empty());
}

// A coordinate is exactly three decimal digits; a signed number names no patch of the grid.
TEST_F(AutogenCheckTest, LinesOutsideTheGridAreReportedAndSkipped) {
    WriteFile(dir + "Autogen/o000002.c3d", fixture::BoxModel(0, 0, 0, 1, 1, 1));
    ExportDigests();
    std::string oha = ReadText(dir + "Land.oha");
    // 001-01 read as x 1, y -1 would land on patch (0, 2) and give its model a wrong hash.
    for (const char* line : {"005001 0123", "001007 4567", "-01000 abc", "000-01 abc",
                             "001-01 wrong", "+01000 q", "-00-00"})
        oha += std::string(line) + "\r\n";
    WriteText(dir + "Land.oha", oha);
    const auto errors = CheckAutogen(target, progress, messages, errorsFile);
    const struct {
        int line;
        const char* patch;
    } outside[] = {{7, "005001"},  {8, "001007"},  {9, "-01000"}, {10, "000-01"},
                   {11, "001-01"}, {12, "+01000"}, {13, "-00-00"}};
    // The exact count also shows that the model of patch (0, 2) kept its own hash. It is asserted
    // first because the loop indexes the table by the number of errors.
    ASSERT_EQ(errors.size(), std::size(outside)) << JoinCrLf(errors);
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find("line " + std::to_string(outside[i].line) + ": patch " +
                                 outside[i].patch + " lies outside the patch grid."),
                  std::string::npos)
            << errors[i];
}

// A list that is missing, has a letter among the six digits or has only five of them stops the
// check.
TEST_F(AutogenCheckTest, MissingOrMalformedListIsAnErrorNamingIt) {
    struct Case {
        const char* oha; // nullptr: no file
        const char* named;
    };
    const Case cases[] = {
        {nullptr, "Land.oha"}, {"000000\r\n0a0001 x\r\n", "line 2"}, {"00100\r\n", "line 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::filesystem::remove(dir + "Land.oha");
        if (c.oha)
            WriteText(dir + "Land.oha", c.oha);
        // A new recorder for each case, so that the single message belongs to it.
        platform::RecordingMessages m;
        // The result is empty here as well as for a good list, so a caller cannot tell the two
        // apart by it; only the message does, captioned "Error" instead of "Info".
        EXPECT_TRUE(CheckAutogen(target, progress, m, errorsFile).empty());
        ASSERT_EQ(m.shown().size(), 1u);
        EXPECT_EQ(m.shown()[0].caption, "Error");
        EXPECT_NE(m.shown()[0].text.find(c.named), std::string::npos) << m.shown()[0].text;
        EXPECT_FALSE(std::filesystem::exists(errorsFile));
    }
}

} // namespace
