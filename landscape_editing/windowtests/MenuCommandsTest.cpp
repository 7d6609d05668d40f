// The main window's menus and pop-ups: built from the command table, each item on the open
// landscape, the commands the window runs itself, and what they do without a landscape.
#include "WindowFixture.h"

#include "landscape_editing/app/window/AirportPropertiesForm.h"
#include "landscape_editing/app/window/EnterPositionForm.h"
#include "landscape_editing/core/AirportRecord.h"
#include "landscape_editing/core/KorvelMenus.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/image/Bmp.h"
#include "tools/make-sample-install/SampleParts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

// Base of the fixtures and tests below. It adds the opened sample with an empty recording, paths
// into that landscape, and a counter for the form's refill signal. The install folder, the
// recorded messages and the queued file choices come with KorvelWindowTest.
class MenuCommands : public KorvelWindowTest {
protected:
    // Hides the base method of the same name, so the call inside has to be qualified or it would
    // call itself. With messages from the opening dropped, tests can index shown() from 0 and
    // compare whole lists.
    TForm1& openSample() {
        TForm1& form = KorvelWindowTest::openSample();
        messages.clear();
        return form;
    }
    // The sample after its opening; the recording starts empty.
    std::string sample(const std::string& relative) const {
        // The two parts are joined with nothing between them, so landscapeDir() has to end in a
        // separator for sample("Sample.apt") to name a file inside the folder.
        return landscapeDir("Sample") + relative;
    }
    std::vector<std::string> texts() const { return messages.texts(); }
    // Stays 0 until countRefills() has connected it, so a test that expects 0 has to connect
    // first.
    int refills = 0;
    // The connection has no context object and lasts as long as the form. A second call for the
    // same form would count each signal twice. Tests call it after the opening, so refills caused
    // by opening are not counted.
    void countRefills(TForm1& form) {
        QObject::connect(&form, &TForm1::documentListsRefill, [this](TLandscape*) { ++refills; });
    }
};

// Walks the command table and the real actions side by side, with the window started but no
// landscape opened. Captions, shortcuts, checkable state, separators and order must all agree.
TEST_F(MenuCommands, MenusAreBuiltFromTheCommandTable) {
    writeSimulator();
    registerInstall(installDir());
    TForm1& form = start();
    const auto bar = form.menuBar()->actions();
    const std::vector<TKorvelMenu>& menus = KorvelMainMenu();
    // Asserted, not just expected, because the loop below indexes bar with the positions of the
    // table.
    ASSERT_EQ(bar.size(), qsizetype(menus.size()));
    // The index at runs over the actions and moves once for an item and once more for a separator.
    // Three items with SeparatorAfter on the second make four actions, so at must end at 4. A
    // failed ASSERT leaves the lambda only, and the test goes on with the next menu.
    const auto expectMenu = [](QMenu* menu, const TKorvelMenu& data) {
        const auto actions = menu->actions();
        qsizetype at = 0;
        for (const TKorvelMenuItem& item : data.Items) {
            ASSERT_LT(at, actions.size()) << item.Caption;
            QAction* action = actions[at++];
            EXPECT_EQ(action->text().toStdString(), item.Caption);
            // The table's shortcut is parsed as portable text, so the comparison does not depend
            // on how the platform or language spells the keys.
            EXPECT_EQ(action->shortcut(),
                      QKeySequence::fromString(QString::fromStdString(item.Shortcut),
                                               QKeySequence::PortableText))
                << item.Caption;
            // An item can be checked exactly when the table gives it a Switch.
            EXPECT_EQ(action->isCheckable(), item.Switch.has_value()) << item.Caption;
            // Items are enabled even though no landscape is open. The commands themselves have to
            // cope with that, which the next test checks.
            EXPECT_TRUE(action->isEnabled()) << item.Caption;
            if (item.SeparatorAfter) {
                ASSERT_LT(at, actions.size()) << item.Caption;
                EXPECT_TRUE(actions[at++]->isSeparator()) << "after " << item.Caption;
            }
        }
        // Catches actions left over at the end of the menu that no table entry accounts for.
        EXPECT_EQ(at, actions.size()) << data.Caption;
    };
    for (std::size_t i = 0; i < menus.size(); ++i) {
        SCOPED_TRACE(menus[i].Caption);
        EXPECT_EQ(bar[qsizetype(i)]->text().toStdString(), menus[i].Caption);
        EXPECT_TRUE(bar[qsizetype(i)]->isVisible());
        QMenu* menu = bar[qsizetype(i)]->menu();
        // A top entry is one of two kinds: with a Command it acts when clicked and has no
        // drop-down, without one it must have a menu.
        EXPECT_EQ(menu == nullptr, menus[i].Command.has_value());
        if (menu)
            expectMenu(menu, menus[i]);
    }
    // The pop-ups are not on the menu bar, so the loop above does not reach them. They follow the
    // same table format and go through the same check.
    expectMenu(form.CalibrationMenu(), KorvelCalibrationPopup());
    expectMenu(form.PatchMenu(), KorvelPatchPopup());
    QListWidget list;
    expectMenu(form.AttachAirportListMenu(&list), KorvelAirportPopup());
}

// Every command on the document does nothing while no landscape is open: no question, no
// message, no dialog, no file.
TEST_F(MenuCommands, DocumentCommandsDoNothingWithoutALandscape) {
    // The install is written and registered, but the test opens no landscape in it. Commands that
    // do nothing therefore do so for want of a landscape, not of an install.
    writeSimulator();
    registerInstall(installDir());
    TForm1& form = start();
    // Files and folders are counted together before the commands run, so a new empty folder would
    // show up in the comparison as well as a new file.
    std::size_t entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(install.path()))
        entries += e.exists() ? 1 : 0;
    int refillCount = 0;
    QObject::connect(&form, &TForm1::documentListsRefill, [&](TLandscape*) { ++refillCount; });
    for (QMenu* menu :
         {form.FileMenu(), form.ToolsMenu(), form.CalibrationMenu(), form.PatchMenu()})
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            // These two act without a landscape: "New landscape" asks for a file and "Exit" closes
            // the window, which the checks further down still need.
            if (action->isSeparator() || text == "New landscape" || text == "Exit")
                continue;
            // The action's handler runs before trigger() returns, so a message it shows is already
            // recorded on the next line and is blamed on the right item.
            action->trigger();
            EXPECT_TRUE(messages.shown().empty()) << text.toStdString();
        }
    // The loop above walks four menus and leaves out the airport list's pop-up. These handlers are
    // called directly, with no menu in between to disable them.
    form.Add2Click();
    form.Delete1Click(0);
    form.Generategenericfiles1Click(0);
    form.Properties1Click(0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(refillCount, 0);
    EXPECT_FALSE(form.EnterPositionForm().isVisible());
    std::size_t after = 0;
    for (const auto& e : fs::recursive_directory_iterator(install.path()))
        after += e.exists() ? 1 : 0;
    EXPECT_EQ(after, entries);
    EXPECT_TRUE(form.isVisible());

    // "About" and "Exit" work without a landscape.
    form.menuBar()->actions().back()->trigger();
    // Nothing has been recorded up to here, so the single message must come from the last entry of
    // the bar.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "About");
    MenuItemCalled(form.FileMenu(), "Exit")->trigger();
    settle();
    EXPECT_FALSE(form.isVisible());
}

// Each item on the sample landscape: its operation runs and says so (or says why it could not).
struct ItemCase {
    // "File" picks the File menu; any other text picks Tools.
    const char* menu;
    const char* caption;
    // Queued before the command runs, one for each question it asks. The number of answers also
    // tells the test where the first message after the questions stands.
    std::vector<Answer> answers;
    const char* firstText;        // part of the first message after the questions; null: none
    const char* writes = nullptr; // a file of the landscape it writes
};

// gtest builds a new fixture for each case, so cases do not see each other's files. The airspace
// hash case still finds no *.air file although an earlier case exports one.
class MenuItem : public MenuCommands, public ::testing::WithParamInterface<ItemCase> {};

// Triggers one menu item on the open sample and checks the message after its questions, or that
// there is none. The progress must have ended and the landscape must still be open, also when the
// command could not do its work.
TEST_P(MenuItem, RunsItsOperation) {
    const ItemCase& c = GetParam();
    TForm1& form = openSample();
    // The questions come up while trigger() is running, so the answers have to be waiting before
    // it is called.
    for (Answer a : c.answers)
        messages.queueAnswer(a);
    QMenu* menu = std::string(c.menu) == "File" ? form.FileMenu() : form.ToolsMenu();
    QAction* action = MenuItemCalled(menu, c.caption);
    ASSERT_NE(action, nullptr);
    action->trigger();
    const auto& shown = messages.shown();
    if (c.firstText) {
        // Questions are recorded along with other messages. For the forest maps, with one answer,
        // shown[0] is the question and shown[1] the result, so at least two messages are needed
        // before shown[1] may be read.
        ASSERT_GT(shown.size(), c.answers.size()) << c.caption;
        const std::string text = shown[c.answers.size()].text;
        EXPECT_NE(text.find(c.firstText), std::string::npos) << text;
    } else {
        // Without an expected text the command must end silently: its questions and nothing more.
        EXPECT_EQ(shown.size(), c.answers.size());
    }
    if (c.writes) {
        EXPECT_TRUE(fs::exists(sample(c.writes))) << c.writes;
    }
    EXPECT_FALSE(form.ProgressBarForm().Running());
    EXPECT_TRUE(form.LandscapeOpen());
}

// Several expected texts are refusals, because the plain sample lacks the input: no thermal map,
// no *.air file, no tile textures, no tile forest maps. ClosingMessage runs some of these commands
// again with that input in place.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuItem,
    ::testing::Values(
        ItemCase{"File", "Export flightplanner map (BMP)", {}, "Landscape map saved to"},
        ItemCase{"File", "Export forest maps (FOR)", {Answer::Yes}, "Forest maps saved to"},
        ItemCase{"File", "Export thermal map (TM3)", {}, "Thermal map not loaded."},
        ItemCase{"File", "Export clipped airspace (AIR)", {}, "Sample.air"},
        ItemCase{"File", "Export terrain hash (THA)", {}, "THA exported."},
        ItemCase{"File", "Export forest hash (FHA)", {}, "FHA exported."},
        ItemCase{"File", "Export autogen hash (OHA)", {}, "OHA exported."},
        ItemCase{"File", "Export airspace hash (AHA)", {}, "*.air file not found."},
        ItemCase{"File", "Export TRN from TR3", {}, "TRN saved to"},
        ItemCase{"File", "Export terrain OBJ from TR3", {}, "TRN files exported to OBJ files"},
        ItemCase{"File",
                 "Export TR3 from modified terrain OBJ",
                 {},
                 "TR3 files exported from OBJ files"},
        ItemCase{"File", "Export autogen C3D from OBJ", {}, "C3D files exported from OBJ files"},
        ItemCase{"Tools", "Check autogen files and hashlist", {}, "Sample.oha"},
        ItemCase{"Tools", "Import V2 albedo map (TDM)", {}, "Can't import TDM file"},
        ItemCase{"Tools", "Import tile size textures", {}, "No textures found in"},
        ItemCase{"Tools", "Import tile size forest maps", {}, "No forest maps found in"},
        ItemCase{"Tools",
                 "Export terrain heightmap textures",
                 {},
                 nullptr,
                 "Working/Textures/th000000.bmp"},
        ItemCase{"Tools", "Export terrain to Terragen tiles", {}, "Terragen tiles saved to"},
        ItemCase{"Tools", "Export terrain to RAW format", {}, "Terrain saved to"},
        ItemCase{"Tools", "Export field map to tile size tiles", {}, "Field map bitmap"}),
    [](const auto& info) {
        // gtest does not accept spaces or brackets in test names, so the name keeps just the
        // letters and digits of the caption: "Export TRN from TR3" becomes "ExportTRNfromTR3".
        // Captions must stay distinct after this, since names in a suite must be unique.
        std::string name;
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (char ch : std::string(info.param.caption))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });

// ---- The progress window and the closing message ----

// Each command that shows the progress window, in its way to an end that a message tells
// (success, or the error that ends it): the window is gone before that message shows.
class ClosingMessage;
// The prepare function takes the fixture, while the fixture takes this struct as its parameter
// type. The forward declaration above breaks that circle.
struct ClosingCase {
    const char* name;
    const char* menu;
    const char* caption;
    std::vector<Answer> answers;
    // Run on the open sample before the command.
    std::function<void(ClosingMessage&, TForm1&)> prepare;
    const char* closing; // part of the closing message
};

// The helpers are public because the prepare functions are mostly lambdas in the case table,
// outside the class, and cannot reach the protected members of the base.
class ClosingMessage : public MenuCommands, public ::testing::WithParamInterface<ClosingCase> {
public:
    // Files of the sample landscape.
    std::string path(const std::string& relative) const { return sample(relative); }
    // The name is relative to the sample's folder, as in path(), but the write goes through
    // install, which counts from the install folder.
    void write(const std::string& relative, const std::string& text) const {
        install.write("Landscapes/Sample/" + relative, text);
    }
    // Writes a square 24-bit picture with no drawing in it; the cases depend on its presence and
    // its side. ASSERT needs a function that returns void, and on failure it leaves this helper
    // only.
    void writePicture(const std::string& relative, int side) const {
        ASSERT_TRUE(
            platform::image::saveBmp24File(path(relative), platform::image::Bitmap24(side, side)));
    }
    // A shell script takes the converter's place under the name nvdxt. It writes a line to its
    // fourth argument, so an output file appears where the command asked for one.
    void writeConverter() const {
        const fs::path converter = bin.write("nvdxt", "#!/bin/sh\necho dds > \"$4\"\n");
        // A freshly written file has no execute permission, and without it the script could not be
        // started.
        fs::permissions(converter, fs::perms::owner_all);
    }
    void writeAlbedoMap() const { sample::writePelloraFiles(install.path()); }

    // A missing height tile, which ends the whole-landscape terrain exports.
    static void removeTile(ClosingMessage& t, TForm1&) {
        fs::remove(t.path("HeightMaps/h001001.tr3"));
    }
    // The tile mesh of patch (0, 0) as the terrain OBJ export writes it, each quad split into
    // two triangles as an outside editor saves it, put where the TR3 import reads it.
    static void editedTileMesh(ClosingMessage& t, TForm1& form) {
        // The edited mesh is derived from a real export, so its points fit the tile. The export
        // has to succeed first, since its h000000.obj is read next.
        ASSERT_TRUE(form.Landscape()->ExportAllPatchOBJ());
        std::istringstream lines(
            t.install.read("Landscapes/Sample/Working/HeightMaps/h000000.obj"));
        std::string mesh;
        // Copies the file line by line and changes just the faces with four corners.
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string f, a, b, c, d;
            // A quad "f 1 2 3 4" becomes "f 1 2 3" and "f 1 3 4", two triangles sharing the
            // diagonal from 1 to 3. Reading by words drops a carriage return at the line's end, so
            // the new lines add "\r\n" themselves. Other lines keep what they had and get back the
            // "\n" that getline removed.
            if (words >> f >> a >> b >> c >> d && f == "f")
                mesh += "f " + a + " " + b + " " + c + "\r\nf " + a + " " + c + " " + d + "\r\n";
            else
                mesh += line + "\n";
        }
        t.write("Working/HeightMaps/Modified/h000000.obj", mesh);
    }
};

// Records progress changes and messages in one list, in the order they happen, and then looks at
// the last message. It must hold the closing text, must come up while the progress window is
// hidden, and must have "progress shown" somewhere before it.
TEST_P(ClosingMessage, ShowsAfterTheProgressWindowHasGone) {
    const ClosingCase& c = GetParam();
    TForm1& form = openSample();
    if (c.prepare)
        c.prepare(*this, form);
    // The preparation may have opened the landscape again or run an export, and messages from that
    // do not belong to the command.
    messages.clear();
    std::vector<std::string> events;
    platform::qt::TProgressBarForm& progress = form.ProgressBarForm();
    // The form's own handler is kept and called from the replacement. If it were dropped, the form
    // would no longer react to the progress starting and ending.
    const std::function<void(bool)> busy = progress.onBusy;
    progress.onBusy = [&](bool running) {
        events.push_back(running ? "progress shown" : "progress gone");
        busy(running);
    };
    // Visibility is read at the moment the message comes up; afterwards it could not be told
    // whether the window was still there. Both prefixes start with "message", which the search
    // below relies on.
    messages.onShow = [&](const std::string& text) {
        events.push_back(
            (progress.window()->isVisible() ? "message over the progress window: " : "message: ") +
            text);
    };
    for (Answer a : c.answers)
        messages.queueAnswer(a);
    MenuItemCalled(std::string(c.menu) == "File" ? form.FileMenu() : form.ToolsMenu(), c.caption)
        ->trigger();

    // The whole sequence goes into each failure text, since a wrong order is hard to understand
    // from one event.
    std::string all;
    for (const std::string& e : events)
        all += "\n  " + e;
    // Searches from the end, because questions are messages too and come earlier. For question,
    // "progress shown", "progress gone", result, it finds the result.
    const auto closing = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) {
        return e.rfind("message", 0) == 0;
    });
    ASSERT_NE(closing, events.rend()) << all;
    EXPECT_NE(closing->find(c.closing), std::string::npos) << all;
    // The text has to begin with "message: ". The other prefix, "message over the progress window:
    // ", fails here.
    EXPECT_EQ(closing->rfind("message: ", 0), 0u) << all;
    // base() of the reverse iterator points just behind the closing message, so the search covers
    // the events up to and including it. It returns that same end point when the progress window
    // was not shown before.
    EXPECT_NE(std::find(events.begin(), closing.base(), "progress shown"), closing.base()) << all;
    EXPECT_FALSE(progress.Running());
    EXPECT_FALSE(progress.window()->isVisible());
}

// A command can stand here twice, once for success and once for an error that ends it, since both
// ways out must take the progress window down first. An empty prepare means the sample as opened
// is enough.
INSTANTIATE_TEST_SUITE_P(
    Commands, ClosingMessage,
    ::testing::Values(
        ClosingCase{"Map", "File", "Export flightplanner map (BMP)", {}, {}, "Landscape map saved"},
        ClosingCase{"ForestMaps",
                    "File",
                    "Export forest maps (FOR)",
                    {Answer::Yes},
                    {},
                    "Forest maps saved to"},
        ClosingCase{"ThermalMap",
                    "File",
                    "Export thermal map (TM3)",
                    {},
                    [](ClosingMessage& t, TForm1& form) {
                        // In the MenuItem cases the same export ends with "Thermal map not
                        // loaded.", because there these files are not written.
                        t.writeAlbedoMap();
                        form.ComboBox3Change("Sample"); // its albedo map is read at opening
                    },
                    "Thermal map saved to"},
        ClosingCase{"THA", "File", "Export terrain hash (THA)", {}, {}, "THA exported."},
        ClosingCase{"FHA", "File", "Export forest hash (FHA)", {}, {}, "FHA exported."},
        ClosingCase{"OHA", "File", "Export autogen hash (OHA)", {}, {}, "OHA exported."},
        ClosingCase{"DDS",
                    "File",
                    "Export textures to DDS",
                    {Answer::Yes, Answer::No},
                    [](ClosingMessage& t, TForm1&) {
                        // Yes starts the conversion and No declines to limit it to missing DDS
                        // files, so the bitmap is converted even if its texture already exists.
                        t.writePicture("Working/Textures/t000000.bmp", 256);
                        t.writeConverter();
                    },
                    "DDS textures saved to"},
        ClosingCase{"TRNFromTR3", "File", "Export TRN from TR3", {}, {}, "TRN saved to"},
        ClosingCase{"TRNFromTR3TileMissing",
                    "File",
                    "Export TRN from TR3",
                    {},
                    ClosingMessage::removeTile,
                    "Export aborted."},
        ClosingCase{"TerrainOBJ",
                    "File",
                    "Export terrain OBJ from TR3",
                    {},
                    {},
                    "TRN files exported to OBJ files"},
        ClosingCase{"TerrainOBJTileMissing",
                    "File",
                    "Export terrain OBJ from TR3",
                    {},
                    ClosingMessage::removeTile,
                    "Export aborted."},
        ClosingCase{"TR3FromOBJ",
                    "File",
                    "Export TR3 from modified terrain OBJ",
                    {},
                    ClosingMessage::editedTileMesh,
                    "TR3 files exported from OBJ files"},
        ClosingCase{"TR3FromOBJWithAHole",
                    "File",
                    "Export TR3 from modified terrain OBJ",
                    {},
                    [](ClosingMessage& t, TForm1&) {
                        // The whole mesh is one triangle with legs of 30, far from the full tile
                        // that editedTileMesh supplies, and the import has to end with its abort
                        // message.
                        t.write("Working/HeightMaps/Modified/h000000.obj",
                                "v 0 0 5\nv 30 0 5\nv 0 30 5\nf 1 2 3\n");
                    },
                    "can't be converted to TR3. Export aborted."},
        ClosingCase{"C3DFromOBJ",
                    "File",
                    "Export autogen C3D from OBJ",
                    {},
                    [](ClosingMessage& t, TForm1&) {
                        // The command needs at least one model to convert; a single triangle will
                        // do here, unlike for a terrain tile.
                        t.write("Working/Autogen/o000000.obj",
                                "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
                    },
                    "C3D files exported from OBJ files"},
        ClosingCase{"Save",
                    "File",
                    "Save landscape",
                    {},
                    // as a calibration leaves it: the grid is written under the progress window
                    [](ClosingMessage&, TForm1& form) { form.Landscape()->TrnChanged = true; },
                    "Landscape saved."},
        ClosingCase{
            "CheckAutogen", "Tools", "Check autogen files and hashlist", {}, {}, "Sample.oha"},
        ClosingCase{"TileTextures",
                    "Tools",
                    "Import tile size textures",
                    {},
                    [](ClosingMessage& t, TForm1&) {
                        // With this one picture the import has something to read. Without it the
                        // command ends with "No textures found in", as the MenuItem case shows.
                        t.writePicture("Working/Terragen/Textures/000000.bmp", 256);
                    },
                    "Textures imported and saved to"},
        ClosingCase{"TileForestMaps",
                    "Tools",
                    "Import tile size forest maps",
                    {},
                    [](ClosingMessage& t, TForm1&) {
                        // The forest map's name starts with s, while the texture above is just the
                        // digits. Without this file the command ends with "No forest maps found
                        // in".
                        t.writePicture("Working/Terragen/ForestMaps/s000000.bmp", 256);
                    },
                    "Forest maps imported and saved to"},
        ClosingCase{"Terragen",
                    "Tools",
                    "Export terrain to Terragen tiles",
                    {},
                    {},
                    "Terragen tiles saved to"},
        ClosingCase{"Raw", "Tools", "Export terrain to RAW format", {}, {}, "Terrain saved to"},
        ClosingCase{"FieldMap",
                    "Tools",
                    "Export field map to tile size tiles",
                    {},
                    [](ClosingMessage& t, TForm1& form) {
                        // The side is taken from the open landscape, two pixels for each unit of
                        // its width, so a width of 12 would need a picture of 24 by 24. The case
                        // keeps working if the sample's size changes.
                        t.writePicture("Working/FieldMaps/FieldMap.bmp",
                                       2 * form.Landscape()->Header.Width);
                    },
                    "Field maps saved to"}),
    [](const auto& info) { return std::string(info.param.name); });

// Declining the question must end the command: the question stays the only message and no map is
// written.
TEST_F(MenuCommands, ForestMapsExportAsksFirst) {
    TForm1& form = openSample();
    messages.queueAnswer(Answer::No);
    MenuItemCalled(form.FileMenu(), "Export forest maps (FOR)")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "This process can take up to an hour. Continue?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirm");
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNo);
    // The folder may exist as long as it is empty. exists() has to come first, because
    // fs::is_empty throws for a path that is not there.
    EXPECT_FALSE(fs::exists(sample("ForestMaps")) && !fs::is_empty(sample("ForestMaps")));
}

// The converter is a script that notes which bitmap it was given.
struct DdsCase {
    const char* name;
    std::vector<Answer> answers;
    // How many of the two questions come up. A No to the first ends the command, so the second is
    // not asked.
    std::size_t questions;
    // File names of the bitmaps in the order they are converted; the test compares the order too.
    std::vector<std::string> converted;
};

class DdsAnswers : public MenuCommands, public ::testing::WithParamInterface<DdsCase> {};

// Lays out two bitmaps, one with and one without its DDS texture, and reads from the script's own
// log which of them the answers let through.
TEST_P(DdsAnswers, ChooseWhatIsConverted) {
    const DdsCase& c = GetParam();
    // The files and the converter are put in place before the window starts, so openSample() is
    // not used and the opening is done step by step below.
    writeSample();
    // Patch (0, 0) has its DDS texture, patch (1, 1) has none.
    install.write("Landscapes/Sample/Working/Textures/t000000.bmp", "bitmap");
    install.write("Landscapes/Sample/Working/Textures/t001001.bmp", "bitmap");
    fs::remove(install.path() / "Landscapes/Sample/Textures/t001001.dds");
    const fs::path converter =
        bin.write("nvdxt", "#!/bin/sh\n"
                           "echo \"${2##*/}\" >> \"$(dirname \"$0\")/calls\"\n"
                           "echo dds > \"$4\"\n");
    fs::permissions(converter, fs::perms::owner_all);
    registerInstall(installDir());
    TForm1& form = start();
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    messages.clear();
    for (Answer a : c.answers)
        messages.queueAnswer(a);

    MenuItemCalled(form.FileMenu(), "Export textures to DDS")->trigger();
    // There may be more messages than questions, since a conversion that runs reports its end. The
    // assert covers the indexing in the loop below.
    ASSERT_GE(messages.shown().size(), c.questions);
    const char* questions[] = {"This process can take up to an hour. Continue?",
                               "Export only non-existing DDS textures?"};
    for (std::size_t i = 0; i < c.questions; ++i) {
        EXPECT_EQ(messages.shown()[i].text, questions[i]);
        EXPECT_EQ(messages.shown()[i].caption, "Confirm");
        EXPECT_EQ(messages.shown()[i].buttons, platform::Buttons::YesNo);
    }
    std::vector<std::string> calls;
    // After a No the script does not run and there is no "calls" file. The case then counts on
    // read() giving an empty text, which yields no lines.
    std::istringstream lines(bin.read("calls"));
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    EXPECT_EQ(calls, c.converted);
    if (c.converted.empty()) {
        // When nothing was converted, no closing message may follow the questions.
        EXPECT_EQ(messages.shown().size(), c.questions);
    }
}

// Yes to the second question leaves out t000000.bmp, whose texture exists, and converts
// t001001.bmp. No to it converts both.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsAnswers,
    ::testing::Values(
        DdsCase{"No", {Answer::No}, 1, {}},
        DdsCase{
            "YesThenNoConvertsAll", {Answer::Yes, Answer::No}, 2, {"t000000.bmp", "t001001.bmp"}},
        DdsCase{"YesThenYesOnlyTheMissing", {Answer::Yes, Answer::Yes}, 2, {"t001001.bmp"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Saving ----

TEST_F(MenuCommands, SaveSaysSavedOnlyWhenEveryFileWasWritten) {
    // Both saves tell a failure alike, naming the file and the system's reason; only the plain
    // one says when it is done.
    for (const char* command : {"Save landscape", "Save landscape +"}) {
        SCOPED_TRACE(command);
        // Each round opens the sample again, which also empties the recording, so the second
        // command is not judged by messages of the first.
        TForm1& form = openSample();
        const bool plain = std::string(command) == "Save landscape";
        MenuItemCalled(form.FileMenu(), command)->trigger();
        EXPECT_EQ(texts(), plain ? std::vector<std::string>{"Landscape saved."}
                                 : std::vector<std::string>{});
        if (plain) {
            EXPECT_EQ(messages.shown()[0].caption, "Info");
        }

        // The airports file cannot be replaced: the message names it, and nothing says saved.
        messages.clear();
        // A folder with something in it takes the file's place. It can be neither written as a
        // file nor replaced by one, and the system gives the reason "Is a directory" that the
        // message must pass on.
        fs::remove(sample("Sample.apt"));
        fs::create_directories(sample("Sample.apt/blocked"));
        MenuItemCalled(form.FileMenu(), command)->trigger();
        // Exactly one message: the error, with no "Landscape saved." before or after it.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Error");
        EXPECT_EQ(texts()[0], "The landscape was not saved completely.\r\nCannot write \"" +
                                  sample("Sample.apt") + "\". Is a directory");
        // A null pointer means no override cursor is left. A save that returns early on the error
        // must still restore the cursor, or the window would keep it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        fs::remove_all(sample("Sample.apt"));
    }
}

// "Save landscape +" puts the previous files under Working with _1 added to the name, and says
// nothing when it succeeds.
TEST_F(MenuCommands, SaveWithBackupsKeepsThePreviousFilesQuietly) {
    TForm1& form = openSample();
    // Read before the save, since afterwards the old contents exist only in the backup.
    const std::string objects = install.read("Landscapes/Sample/Sample.obj");
    form.Landscape()->Objects->Delete(0);
    MenuItemCalled(form.FileMenu(), "Save landscape +")->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(install.read("Landscapes/Sample/Working/Sample_1.obj"), objects);
    // The airports file gets its backup although this test changes no airport.
    EXPECT_TRUE(fs::exists(sample("Working/Sample_1.apt")));
    EXPECT_FALSE(fs::exists(sample("Working/Sample_1.trn"))); // the grid did not change
    // One object less makes the file shorter by exactly one record, so the rest of the file must
    // keep its length.
    EXPECT_EQ(install.read("Landscapes/Sample/Sample.obj").size(),
              objects.size() - kPlacedObjectRecordSize);
}

// ---- Checks ----

TEST_F(MenuCommands, MissingFilesAreListedInOneMessage) {
    TForm1& form = openSample();
    // The sample has its terrain, airports and objects only.
    MenuItemCalled(form.ToolsMenu(), "Check for missing files")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Info");
    EXPECT_EQ(texts()[0], "Missing landscape map (*.bmp)\r\n"
                          "Missing thermal map (*.tdm)\r\n"
                          "Missing settings file (*.ini)\r\n"
                          "Missing terrain hash file (*.tha)\r\n"
                          "Missing forest hash file (*.fha)\r\n");

    messages.clear();
    // The contents are a single letter, so the check must go by the presence of the files and not
    // read them.
    for (const char* ext : {".bmp", ".tm3", ".ini", ".tha", ".fha"})
        install.write("Landscapes/Sample/Sample" + std::string(ext), "x");
    MenuItemCalled(form.ToolsMenu(), "Check for missing files")->trigger();
    EXPECT_EQ(texts(), std::vector<std::string>{"All required files present."});
}

struct ModelsCase {
    const char* name;
    std::vector<std::string> removed; // model files of the sample install
    // An empty list also keeps the sample's objects, except in the case called "NoObjects".
    std::vector<const char*> placed;  // null: the sample's objects
    std::vector<std::string> shown;
};

class MissingModels : public MenuCommands, public ::testing::WithParamInterface<ModelsCase> {};

// Removes model files, sets the placed objects if the case asks for it, and compares the complete
// list of messages, so a repeated name or another order fails.
TEST_P(MissingModels, EachMissingTypeIsNamedOnce) {
    const ModelsCase& c = GetParam();
    TForm1& form = openSample();
    for (const std::string& file : c.removed)
        fs::remove(install.path() / file);
    // An empty list of placed types could mean "leave the sample alone" or "no objects at all".
    // The case's name decides, so renaming "NoObjects" would make it run on the sample's own
    // objects.
    if (!c.placed.empty() || std::string(c.name) == "NoObjects") {
        TGroundObjs& objects = *form.Landscape()->Objects;
        // Deleting the first object moves the others up, so index 0 stays valid until the list is
        // empty.
        while (objects.Count() > 0)
            objects.Delete(0);
        for (const char* type : c.placed)
            objects.AddObject({}, type, 1, 0);
    }
    MenuItemCalled(form.ToolsMenu(), "Check for missing c3d files")->trigger();
    EXPECT_EQ(texts(), c.shown);
    for (const auto& shown : messages.shown())
        EXPECT_EQ(shown.caption, "Information");
}

// In "InOrderOfTheList" the objects are Mast, House, Barn, Mast. Mast is named first because it is
// met first, House has its model, Barn comes next, and the second Mast adds no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingModels,
    ::testing::Values(ModelsCase{"AllPresent", {}, {}, {"All c3d files present."}},
                      // 20 houses and 4 barns: one message for the barns.
                      ModelsCase{"OneTypeMissing",
                                 {"Landscapes/Sample/World/Objects/Barn.c3d"},
                                 {},
                                 {"File Barn.c3d doesn't exist."}},
                      ModelsCase{"InOrderOfTheList",
                                 {"Landscapes/Sample/World/Objects/Barn.c3d",
                                  "Landscapes/Sample/World/Objects/Mast.c3d"},
                                 {"Mast", "House", "Barn", "Mast"},
                                 {"File Mast.c3d doesn't exist.", "File Barn.c3d doesn't exist."}},
                      // Tree.c3d lies only under the install folder's World/Objects.
                      ModelsCase{
                          "SharedModelFound", {}, {"Tree", "Tree"}, {"All c3d files present."}},
                      ModelsCase{"NoObjects", {}, {}, {"All c3d files present."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "New landscape" ----

struct NewCase {
    const char* name;
    // The case name decides what a file is called in the source folder; its contents are the
    // sample's grid in each case that writes a file.
    std::string chosen;             // file name under the source folder; empty: cancelled
    std::vector<std::string> shown; // part of each message
    const char* opened;             // the landscape open afterwards; null: the sample stays open
    bool folder = false;            // the chosen name is a folder, which cannot be copied
};

// Returns the entries in the order shown, so comparing two results checks their order as well as
// their number and text.
QStringList ChooserNames(const QComboBox* chooser) {
    QStringList names;
    for (int i = 0; i < chooser->count(); ++i)
        names << chooser->itemText(i);
    return names;
}

// Runs one choice in the file dialog for each case, starting from the open sample.
class NewLandscape : public MenuCommands, public ::testing::WithParamInterface<NewCase> {
protected:
    // A folder of its own for the chosen file, so what is chosen does not add to the landscape
    // folders that the test counts.
    platform::testing::TempDir source;
};

// A refused, failed or cancelled choice must leave the sample open and the folders and chooser as
// they were. An accepted one must be copied, opened and listed.
TEST_P(NewLandscape, CopiesTheTerrainIntoANewLandscapeOnly) {
    const NewCase& c = GetParam();
    TForm1& form = openSample();
    const std::string sampleTrn = install.read("Landscapes/Sample/Sample.trn");
    const QStringList namesBefore = ChooserNames(form.LandscapeChooser());

    // The chosen terrain is the sample's own grid under another name.
    if (c.folder) {
        // A folder named Alps.trn passes the check of the name and fails at the copying, which is
        // the point at which leftovers could remain.
        fs::create_directories(source.path() / c.chosen);
        files.queueAnswer((source.path() / c.chosen).string());
    } else if (!c.chosen.empty()) {
        source.write(c.chosen, sampleTrn);
        files.queueAnswer((source.path() / c.chosen).string());
    } else {
        // A cancel has to be queued like a choice; the request itself is still recorded, as the
        // count below shows.
        files.queueCancel();
    }
    MenuItemCalled(form.FileMenu(), "New landscape")->trigger();

    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].filter, "Tarvik terrain files (*.trn)");
    // Asserted because the loop reads texts() at the positions of c.shown.
    ASSERT_EQ(texts().size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i)
        EXPECT_NE(texts()[i].find(c.shown[i]), std::string::npos) << texts()[i];
    // The sample's own grid must be untouched in each case. This matters most for a chosen
    // Sample.trn, whose copy would land on this very file.
    EXPECT_EQ(install.read("Landscapes/Sample/Sample.trn"), sampleTrn);
    QComboBox* chooser = form.LandscapeChooser();
    if (!c.opened) {
        EXPECT_EQ(form.Landscape()->LandscapeName, "Sample");
        EXPECT_EQ(ChooserNames(chooser), namesBefore);
        // Counts the folders under Landscapes. A half-made Alps folder would make it 2 and would
        // also block a second try with the same name.
        std::size_t landscapes = 0;
        for (const auto& e : fs::directory_iterator(install.path() / "Landscapes"))
            landscapes += e.is_directory() ? 1 : 0;
        EXPECT_EQ(landscapes, 1u);
        return;
    }
    ASSERT_TRUE(form.LandscapeOpen());
    EXPECT_EQ(form.Landscape()->LandscapeName, c.opened);
    EXPECT_EQ(chooser->currentText().toStdString(), c.opened);
    // The copy takes the landscape's name and a lower-case ending whatever the source had:
    // alps.TRN arrives as alps/alps.trn, with the same bytes.
    EXPECT_EQ(install.read("Landscapes/" + std::string(c.opened) + "/" + c.opened + ".trn"),
              sampleTrn);
    EXPECT_TRUE(fs::is_directory(install.path() / "Landscapes" / c.opened / "Working/Terragen"));
    // Sorted as at start, letter case aside.
    const QStringList names = ChooserNames(chooser);
    QStringList sorted = names;
    // Letter case decides the outcome for "alps": by character code "a" (97) comes after "S" (83),
    // so a plain sort would put it behind "Sample".
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), namesBefore.size() + 1);
}

// SAMPLE.trn is refused just like Sample.trn, so names that differ only in capitals count as the
// same landscape, even where the file system would keep them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewLandscape,
    ::testing::Values(
        NewCase{"Cancelled", "", {}, nullptr}, NewCase{"Fresh", "Alps.trn", {}, "Alps"},
        NewCase{"SortsBeforeTheSample", "alps.TRN", {}, "alps"},
        NewCase{
            "ExistingName", "Sample.trn", {"Landscape with that name already exists."}, nullptr},
        NewCase{"ExistingNameOtherCapitals",
                "SAMPLE.trn",
                {"Landscape with that name already exists."},
                nullptr},
        NewCase{"NotATerrainFile",
                "Alps.ter",
                {"\"Alps.ter\" is not a terrain file (*.trn) whose name can name a landscape."},
                nullptr},
        NewCase{"NothingBeforeTheEnding",
                ".trn",
                {"\".trn\" is not a terrain file (*.trn) whose name can name a landscape."},
                nullptr},
        // Nothing of the new landscape stays behind, so the name can be tried again.
        NewCase{"CopyFails", "Alps.trn", {"Cannot copy \""}, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pop-up menus ----

TEST_F(MenuCommands, CalibrationPointIsAddedWhereTheMenuOpened) {
    TForm1& form = openSample();
    // Connected after the opening, so the count covers the menu commands only.
    countRefills(form);
    TLandscape& land = *form.Landscape();
    const std::size_t points = land.CalibrationPoints.size();
    const QPoint mapPos(120, 90);
    // The expected world position is worked out before the command runs; the new point must carry
    // this position and not the one where the pop-up appears on the screen.
    const TPointD world = land.ScreenToWorld(mapPos.x(), mapPos.y());
    TEnterPositionForm& dialog = form.EnterPositionForm();

    // Cancel adds nothing.
    form.PopupCalibrationMenu(form.mapToGlobal(QPoint(300, 200)), mapPos);
    // The dialog holds up trigger() until it is closed, so its input has to be scheduled
    // beforehand. The zero timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    MenuItemCalled(form.CalibrationMenu(), "Add calibration point here")->trigger();
    EXPECT_EQ(land.CalibrationPoints.size(), points);
    EXPECT_EQ(refills, 0);

    // A text that is no number keeps the dialog open with the message; then OK adds the point.
    form.PopupCalibrationMenu(form.mapToGlobal(QPoint(300, 200)), mapPos);
    QTimer::singleShot(0, &dialog, [&] {
        // The decimal comma makes this text invalid, while the longitude is fine. One bad field is
        // enough to keep the dialog open.
        dialog.LatitudeEdit()->setText("46,5");
        dialog.LongitudeEdit()->setText("7.25");
        dialog.Button1Click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.LatitudeEdit()->setText("46.5");
        dialog.Button1Click();
    });
    MenuItemCalled(form.CalibrationMenu(), "Add calibration point here")->trigger();
    // One message in all: the first OK was refused and the second went through silently.
    EXPECT_EQ(texts(), std::vector<std::string>{"Position should be in LL.DDDD form."});
    ASSERT_EQ(land.CalibrationPoints.size(), points + 1);
    const TCalibrationPoint& p = land.CalibrationPoints.back();
    EXPECT_DOUBLE_EQ(p.X, world.x);
    EXPECT_DOUBLE_EQ(p.Y, world.y);
    EXPECT_FLOAT_EQ(float(p.Latitude), 46.5f);
    EXPECT_FLOAT_EQ(float(p.Longitude), 7.25f);
    // The list in the tool panel is filled again by the command itself, without the signal that
    // refills count.
    EXPECT_EQ(form.ToolPanels().CalibrationList()->count(), int(points + 1));
    EXPECT_EQ(refills, 0) << "only the calibration list refills";
    // The texts stay for the next point.
    EXPECT_EQ(dialog.LatitudeEdit()->text(), "46.5");
}

TEST_F(MenuCommands, PatchExportsTakeThePatchUnderTheMenu) {
    TForm1& form = openSample();
    TLandscape& land = *form.Landscape();
    // A point of patch (2, 1) on the map.
    const TPointI screen = land.WorldToScreen(2.5f * 1920, 1.25f * 1920);
    // The world point is (4800, 2400). Divided by the patch side of 1920 that gives 2.5 and 1.25,
    // so the patch is (2, 1), and the point lies well inside it rather than on an edge.
    const QPoint mapPos(screen.x, screen.y);
    form.PopupPatchMenu(form.mapToGlobal(QPoint(300, 200)), mapPos);
    MenuItemCalled(form.PatchMenu(), "Export TR3 to 22.5m OBJ")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(texts()[0].find("Patch terrain exported to: "), std::string::npos) << texts()[0];
    // The file name holds both patch numbers with three digits each: 2 and 1 give h002001.
    EXPECT_NE(texts()[0].find("h002001"), std::string::npos) << texts()[0];

    messages.clear();
    // The menu is opened again at the same point, since the command takes its patch from where the
    // menu was opened.
    form.PopupPatchMenu(form.mapToGlobal(QPoint(300, 200)), mapPos);
    MenuItemCalled(form.PatchMenu(), "Export modified 22.5m OBJ to TR3f")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    // Here the patch numbers have two digits each, so the same patch (2, 1) is h0201 and not
    // h002001.
    EXPECT_NE(texts()[0].find("Modified/h0201.obj"), std::string::npos) << texts()[0];
}

// Works on a list of its own, apart from the form's airport list, to which the form attaches the
// pop-up.
class AirportMenu : public MenuCommands {
protected:
    QListWidget list;
    // Null until the test stores the result of AttachAirportListMenu() here; enabledAfterOpening()
    // needs it set.
    QMenu* menu = nullptr;
    // Opens the pop-up, reads the state of its items in menu order without the separators, and
    // closes it again. The states are read after opening because they depend on the selection at
    // that time. The pop-up does not wait for a choice, so the code goes on while it is open.
    std::vector<bool> enabledAfterOpening(TForm1& form) {
        form.PopupAirportMenu(&list, QPoint(10, 10));
        std::vector<bool> enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                enabled.push_back(action->isEnabled());
        menu->hide();
        return enabled;
    }
};

TEST_F(AirportMenu, ItemsNeedASelectedAirport) {
    TForm1& form = openSample();
    menu = form.AttachAirportListMenu(&list);
    // With this policy Qt turns a right click into the customContextMenuRequested signal, which
    // the end of the test sends by hand.
    EXPECT_EQ(list.contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(enabledAfterOpening(form), (std::vector<bool>{true, false, false, false}));
    list.addItems({"Alpha", "Beta"});
    // Having entries is not enough: with none selected just the first item is enabled, as with an
    // empty list.
    EXPECT_EQ(enabledAfterOpening(form), (std::vector<bool>{true, false, false, false}));
    list.setCurrentRow(1);
    EXPECT_EQ(enabledAfterOpening(form), (std::vector<bool>{true, true, true, true}));
    // In Qt this takes the selection away but leaves the current row at 1. The items must
    // therefore go by the selection and not by the current row.
    list.clearSelection();
    EXPECT_EQ(enabledAfterOpening(form), (std::vector<bool>{true, false, false, false}));
    // A right click in the list opens it.
    list.setCurrentRow(0);
    emit list.customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// Runs the items one after another on the same landscape, so each step builds on the airports the
// one before left behind.
TEST_F(AirportMenu, ItemsEditTheSelectedAirport) {
    TForm1& form = openSample();
    countRefills(form);
    TLandscape& land = *form.Landscape();
    menu = form.AttachAirportListMenu(&list);
    // The rows must match the order of the sample's airports, because a selected row stands for
    // the airport at that index.
    list.addItems({"Alpha", "Beta"});
    auto& dialog = form.AirportPropertiesForm();
    // Selects the row, opens the pop-up and triggers the item as a user would. Row -1 leaves
    // nothing selected. The function inDialog stands for what the user does in the properties
    // dialog and has to close it, or trigger() would not return.
    const auto run = [&](const char* caption, int row, std::function<void()> inDialog = {}) {
        list.setCurrentRow(row);
        form.PopupAirportMenu(&list, QPoint(10, 10));
        // Commands without a dialog get no timer, since it would fire later, during some other
        // step.
        if (inDialog)
            QTimer::singleShot(0, &dialog, [inDialog] { inDialog(); });
        MenuItemCalled(menu, caption)->trigger();
    };

    // "Add" cancelled: nothing new.
    run("Add", -1, [&] { dialog.reject(); });
    EXPECT_EQ(land.Airports.size(), 2u);
    // "Add" with OK: a new airport "New".
    run("Add", -1, [&] { dialog.Button1Click(); });
    ASSERT_EQ(land.Airports.size(), 3u);
    EXPECT_EQ(land.Airports[2].NameText, "New");
    // "Properties" of the second airport.
    run("Properties", 1, [&] {
        EXPECT_EQ(dialog.Airport().Name(), "Beta");
        dialog.reject();
    });
    // "Delete" the first.
    run("Delete", 0);
    // Alpha, Beta and New become Beta and New, so Beta moves up to index 0.
    ASSERT_EQ(land.Airports.size(), 2u);
    EXPECT_EQ(land.Airports[0].NameText, "Beta");
    // This is the form's own list, not the one the menu was opened on; it must follow the change
    // as well.
    ASSERT_EQ(form.AirportList()->count(), 2);
    EXPECT_EQ(form.AirportList()->item(0)->text(), "Beta");
    EXPECT_EQ(refills, 0) << "only the airport list refills";
    // "Use generic files" asks before it overwrites.
    messages.queueAnswer(Answer::Cancel);
    // The Cancel was queued before, and the question must be the only message, so the earlier
    // steps have shown none.
    run("Use generic files", 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(texts()[0], "This will overwrite existing airport 3D objects. Continue?");
}

// A list command refills its own list only: the object type chosen for the tools, and the
// filter taken from it, stay.
TEST_F(MenuCommands, ListCommandsKeepTheChosenObjectType) {
    TForm1& form = openSample();
    TLandscape& land = *form.Landscape();
    TToolPanels& panels = form.ToolPanels();
    QComboBox* chooser = panels.ObjectChooser();
    // Looked up by text, since the position depends on the objects the sample offers. The assert
    // stops the test if the type is missing, where findText gives -1.
    const int mast = chooser->findText("Mast");
    ASSERT_GE(mast, 0);
    chooser->setCurrentIndex(mast);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so it is
    // sent by hand to let the form take over the type.
    emit chooser->activated(mast);
    ASSERT_EQ(land.ObjectType, "Mast");

    QListWidget* airports = form.AirportList();
    auto& airportDialog = form.AirportPropertiesForm();
    // The flag ok tells whether the command opens the properties dialog. If it does, a timer
    // presses its button, since trigger() waits for the dialog; Delete runs without one.
    const auto airportItem = [&](const char* caption, int row, bool ok) {
        airports->setCurrentRow(row);
        form.PopupAirportMenu(airports, QPoint(10, 10));
        if (ok)
            QTimer::singleShot(0, &airportDialog, [&] { airportDialog.Button1Click(); });
        // The pop-up is a child of the list it was attached to and is found there by its object
        // name, so changing that name breaks this lookup.
        QMenu* menu = airports->findChild<QMenu*>("AirportListMenu");
        MenuItemCalled(menu, caption)->trigger();
        menu->hide();
    };
    TEnterPositionForm& position = form.EnterPositionForm();
    // The order matters: "Add" brings the airports from two to three, "Properties" edits the
    // first, and "Delete" brings them back to two.
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"Add calibration point here",
         [&] {
             form.PopupCalibrationMenu(form.mapToGlobal(QPoint(300, 200)), QPoint(120, 90));
             // Scheduled before the trigger further down, because that call returns only after the
             // dialog has closed.
             QTimer::singleShot(0, &position, [&] {
                 position.LatitudeEdit()->setText("46.5");
                 position.LongitudeEdit()->setText("7.25");
                 position.Button1Click();
             });
             MenuItemCalled(form.CalibrationMenu(), "Add calibration point here")->trigger();
         }},
        {"airport Add", [&] { airportItem("Add", -1, true); }},
        {"airport Properties", [&] { airportItem("Properties", 0, true); }},
        {"airport Delete", [&] { airportItem("Delete", 0, false); }},
    };
    // Checked after each command, so the trace names the one that lost the choice. The two counts
    // show that the lists did follow the landscape while the chosen type stayed.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(chooser->currentIndex(), mast);
        EXPECT_EQ(land.ObjectType, "Mast");
        EXPECT_EQ(panels.CalibrationList()->count(), int(land.CalibrationPoints.size()));
        EXPECT_EQ(airports->count(), int(land.Airports.size()));
    }
    EXPECT_EQ(land.Airports.size(), 2u);
    QPushButton* filter = nullptr;
    // The button is searched for by its caption among all push buttons of the window's central
    // widget.
    for (QPushButton* button : form.centralWidget()->findChildren<QPushButton*>())
        if (button->text() == "Filter")
            filter = button;
    ASSERT_NE(filter, nullptr);
    // The filter takes the type chosen at the start. Had one of the commands refilled the chooser,
    // another name or none could end up here.
    filter->click();
    EXPECT_EQ(land.NameFilter, "Mast");
}

} // namespace
