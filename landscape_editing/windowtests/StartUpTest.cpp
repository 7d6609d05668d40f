// Start-up of the main window: the registry's install folder, -hash, the chooser, Settings.ini.
#include "WindowFixture.h"

#include "platform/Ini.h"
#include "platform/Version.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>

namespace {

// Expected in full, line break included, in the window's own box. The -hash cases look for just
// the opening words of the first line in their separate report.
const std::string kMissingInstall = "Tarvik installation path could not be found in registry.\r\n"
                                    "Please run Tarvik first to write the path to registry.";

// Both the window title and the caption of the missing-install box must equal this, so it is built
// from the running program's version and needs no edit when that changes.
std::string caption() {
    return "Tarvik Korvel v" + platform::programVersion();
}

// Keeps the order of the chooser, so comparing the result with a list checks the sorting as well
// as the names.
QStringList chooserItems(const TForm1& form) {
    QStringList items;
    for (int i = 0; i < form.LandscapeChooser()->count(); ++i)
        items << form.LandscapeChooser()->itemText(i);
    return items;
}

// The three differ in what is on disk. Valid has the sample and the simulator, WithoutSimulator
// has the sample but no Tarvik.exe, and Missing registers a folder that was not created.
enum class Install { Valid, WithoutSimulator, Missing };

// One row holds a start and its outcome. The outcomes are separate fields because they vary
// independently: a start can write the lists and still fail.
struct StartCase {
    const char* name;
    Install install;
    QStringList arguments;
    bool windowMessage;   // the missing-install box, shown once
    bool hashMessage;     // a report on the hash messages
    const char* hashText; // part of that report
    bool closes;
    bool succeeds; // exit status 0
    bool listsWritten;
};

class StartUp : public KorvelWindowTest, public ::testing::WithParamInterface<StartCase> {};

// The install is laid out and registered before start(), since start-up is what reads it. One body
// then checks title, boxes, visibility, exit code, list files and chooser for every row.
TEST_P(StartUp, ClosesAndReportsAsTheInstallAndArgumentsSay) {
    const StartCase& c = GetParam();
    switch (c.install) {
    case Install::Valid:
        writeSample();
        registerInstall(installDir());
        break;
    case Install::WithoutSimulator:
        writeSample();
        // The landscape folder stays, so the chooser still shows Sample and -hash Sample still
        // writes its lists, although the start ends in failure.
        std::filesystem::remove(install.path() / "Tarvik.exe");
        registerInstall(installDir());
        break;
    case Install::Missing:
        // Nothing is written here, so there is no landscape to list and the chooser must stay
        // empty.
        registerInstall(install.str() + "/nowhere/");
        break;
    }

    TForm1& form = start(c.arguments);

    EXPECT_EQ(form.windowTitle().toStdString(), caption());
    if (c.windowMessage) {
        // A fatal check, because the lines below index the first box and would read past the end
        // of an empty list.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kMissingInstall);
        EXPECT_EQ(messages.shown()[0].caption, caption());
        EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::Ok);
    } else {
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // message. That is why at(0) does not throw on the empty list of a passing run.
        EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    }
    if (c.hashMessage) {
        ASSERT_FALSE(hashMessages.shown().empty());
        // A search for part of the text, so the report may say more around it. For an unknown
        // landscape the part is its name, "Nowhere".
        EXPECT_NE(hashMessages.shown()[0].text.find(c.hashText), std::string::npos)
            << hashMessages.shown()[0].text;
    } else {
        EXPECT_TRUE(hashMessages.shown().empty()) << hashMessages.texts().at(0);
    }
    EXPECT_EQ(form.isVisible(), !c.closes);
    // Compared as success or failure: a failing start may end with any status but 0.
    EXPECT_EQ(form.ExitCode() == 0, c.succeeds) << form.ExitCode();
    const std::string sample = landscapeDir("Sample") + "Sample";
    // Both list files are tested against the same flag, so a start that writes just one of them
    // fails.
    EXPECT_EQ(std::filesystem::exists(sample + ".tha"), c.listsWritten);
    EXPECT_EQ(std::filesystem::exists(sample + ".fha"), c.listsWritten);
    // The chooser is filled in every case, even when the window is about to close.
    EXPECT_EQ(chooserItems(form),
              c.install == Install::Missing ? QStringList{} : QStringList{"Sample"});
    // Qt makes the first item added to an empty combo box current, so -1 means the choice was
    // cleared or suppressed after filling.
    EXPECT_EQ(form.LandscapeChooser()->currentIndex(), -1);
}

// After the arguments the values follow the fields: window box, hash report, its text, closes,
// succeeds, lists written. HashWithoutSimulatorReportsThereAndFails reads false, true, text, true,
// false, true: no window box, a report, a closed window, a failing status and lists on disk. The
// name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    ::testing::Values(StartCase{"Window", Install::Valid, {}, false, false, "", false, true, false},
                      StartCase{"HashWritesTheListsAndCloses",
                                Install::Valid,
                                {"-hash", "Sample"},
                                false,
                                false,
                                "",
                                true,
                                true,
                                true},
                      StartCase{"HashOfAnUnknownLandscapeFails",
                                Install::Valid,
                                {"-hash", "Nowhere"},
                                false,
                                true,
                                "Nowhere",
                                true,
                                false,
                                false},
                      StartCase{"WithoutSimulatorOneBoxThenCloses",
                                Install::WithoutSimulator,
                                {},
                                true,
                                false,
                                "",
                                true,
                                false,
                                false},
                      StartCase{"MissingFolderOneBoxThenCloses",
                                Install::Missing,
                                {},
                                true,
                                false,
                                "",
                                true,
                                false,
                                false},
                      StartCase{"HashWithoutSimulatorReportsThereAndFails",
                                Install::WithoutSimulator,
                                {"-hash", "Sample"},
                                false,
                                true,
                                "Tarvik installation path could not be found",
                                true,
                                false,
                                true},
                      StartCase{"HashWithMissingFolderReportsThereAndFails",
                                Install::Missing,
                                {"-hash", "Sample"},
                                false,
                                true,
                                "Tarvik installation path could not be found",
                                true,
                                false,
                                false},
                      // Only an exact first argument asks for the lists.
                      StartCase{"OtherArgumentsAreIgnored",
                                Install::Valid,
                                {"-HASH", "Sample"},
                                false,
                                false,
                                "",
                                false,
                                true,
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

// The names differ in capitals to pin the sort order: ignoring case gives alpha, Beta, Gamma,
// while a plain byte order would put alpha last. The text file beside the folders must not be
// listed.
TEST_F(KorvelWindowTest, ChooserListsTheLandscapeFoldersSortedWithNothingChosen) {
    writeSimulator();
    for (const char* name : {"Gamma", "alpha", "Beta"})
        std::filesystem::create_directories(install.path() / "Landscapes" / name);
    install.write("Landscapes/readme.txt", "not a landscape");
    registerInstall(installDir());

    TForm1& form = start();

    EXPECT_EQ(chooserItems(form), (QStringList{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form.LandscapeChooser()->currentIndex(), -1);
    EXPECT_FALSE(form.LandscapeOpen());
    EXPECT_EQ(form.LayerList()->currentRow(), 0);
}

// Pairs what the settings file holds with the value the window works with. The two agree even
// outside the range, so 2048 is used as 2048 and just not written back.
struct TextureSizeCase {
    const char* name;
    const char* stored; // nullptr: no key
    std::int32_t used;
    bool writtenBack;
};

class MaxTextureSize : public KorvelWindowTest,
                       public ::testing::WithParamInterface<TextureSizeCase> {};

// Follows one setting through the program: read at start, handed to the landscape when it opens,
// and perhaps written at close. Reading and writing are checked apart, because an out-of-range
// value is used but not stored.
TEST_P(MaxTextureSize, IsUsedAsReadAndWrittenBackOnlyWhenInRange) {
    const TextureSizeCase& c = GetParam();
    writeSample();
    registerInstall(installDir());
    // With no stored value this test writes no settings before the start, and the window must fall
    // back to 128.
    if (c.stored)
        bin.write("Settings.ini", std::string("[Preferences]\nMaxTextureSize=") + c.stored + "\n");

    TForm1& form = start();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.MaxTextureSize(), c.used);
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    // The landscape has its own copy of the settings to check, which shows that the value went
    // beyond the form.
    EXPECT_EQ(form.Landscape()->Settings.MaxTextureSize, c.used);

    // Whatever is in the file at close stays unless the window writes the value.
    const std::string marker = "[Preferences]\nMarker=1\n";
    // Replaces the file after the window has read it. A size found there later must therefore come
    // from the closing window and cannot be left over from the start.
    bin.write("Settings.ini", marker);
    form.close();
    settle();
    if (c.writtenBack) {
        // The default of -1 is not used by any row, so a missing key cannot pass for a written
        // value.
        EXPECT_EQ(
            platform::TIniFile(settingsPath()).ReadInteger("Preferences", "MaxTextureSize", -1),
            c.used);
    } else {
        // The whole text is compared, so a close that adds or reorders anything in the file fails
        // too.
        EXPECT_EQ(bin.read("Settings.ini"), marker);
    }
}

// The upper edge is inclusive: 1024 is written back and 2048 is not. Zero and -5 lie below the
// range. The absent key shows that the fallback of 128 counts as in range and is stored at close.
INSTANTIATE_TEST_SUITE_P(Cases, MaxTextureSize,
                         ::testing::Values(TextureSizeCase{"Zero", "0", 0, false},
                                           TextureSizeCase{"Above1024", "2048", 2048, false},
                                           TextureSizeCase{"Negative", "-5", -5, false},
                                           TextureSizeCase{"InRange", "256", 256, true},
                                           TextureSizeCase{"Largest", "1024", 1024, true},
                                           TextureSizeCase{"Absent", nullptr, 128, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The section and two of the keys are written in unusual capitals, so a case-sensitive lookup
// would miss them and the ticks would not follow the file.
TEST_F(KorvelWindowTest, ViewMenuTicksFollowTheSettingsFileWhateverTheKeysCapitals) {
    writeSimulator();
    registerInstall(installDir());
    bin.write("Settings.ini", "[preferences]\nautohideobjects=1\nDrawTextures=0\n"
                              "DRAWTURNPOINTS=1\nDrawTileGrid=0\n");

    TForm1& form = start();

    QStringList ticked;
    // Separators and plain commands are not checked, so they drop out without a filter of their
    // own.
    for (QAction* action : form.ViewMenu()->actions())
        if (action->isChecked())
            ticked << action->text();
    // Listed in menu order. "Draw zoom status" has no key in the file above and is ticked all the
    // same, so its default is on.
    EXPECT_EQ(ticked, (QStringList{"Auto hide objects", "Draw turnpoints", "Draw zoom status",
                                   "Draw patch grid"}));
}

} // namespace
