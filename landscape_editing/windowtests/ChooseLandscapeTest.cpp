// Choosing a landscape: its folders, the current folder, failures, and the hooks that follow.
#include "WindowFixture.h"

#include "engine/TRNHeader.h"
#include "landscape_editing/core/LandscapeFolders.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives the directories at every depth below root as relative paths with forward slashes. Each
// parent is an entry of its own: Working/HeightMaps/22.5m yields "Working", "Working/HeightMaps"
// and "Working/HeightMaps/22.5m". A root that does not exist makes the iterator throw, so the
// calling test fails instead of comparing an empty set.
std::set<std::string> foldersUnder(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory())
            found.insert(fs::relative(entry.path(), root).generic_string());
    return found;
}

struct FoldersCase {
    const char* name;
    std::vector<std::string> existing; // folders of the landscape before it is chosen
};

class LandscapeFolders : public KorvelWindowTest,
                         public ::testing::WithParamInterface<FoldersCase> {};

// Works by comparing two snapshots of the landscape's folder: the directory names and the write
// times of the marker files, taken before the choice and again after it.
TEST_P(LandscapeFolders, ChoosingCreatesExactlyTheMissingOnesAndKeepsFiles) {
    writeSimulator();
    registerInstall(installDir());
    const fs::path base = install.path() / "Landscapes" / "Land";
    // Needed by the "None" case, where nothing else would make this folder and foldersUnder would
    // throw on it.
    fs::create_directories(base);
    std::vector<std::string> files;
    for (const std::string& folder : GetParam().existing) {
        const std::string file = folder + "/keep.txt";
        // The text names the folder the file lies in, so a file moved or swapped between folders
        // is noticed as well as a lost one.
        install.write("Landscapes/Land/" + file, "kept " + folder);
        files.push_back(file);
    }
    const auto before = foldersUnder(base);
    // Runs parallel to files: times[i] belongs to files[i].
    std::vector<fs::file_time_type> times;
    for (const std::string& file : files)
        times.push_back(fs::last_write_time(base / file));

    TForm1& form = start();
    ::testing::internal::CaptureStderr(); // the landscape has no terrain: it cannot open
    form.ComboBox3Change("Land");
    ::testing::internal::GetCapturedStderr();

    const auto after = foldersUnder(base);
    // foldersUnder counts parents too, so the sizes agree only if LandscapeSubFolders lists every
    // parent as its own entry. On a file system that tells capitals apart, a second "Textures"
    // made beside "textures" would raise the count by one.
    EXPECT_EQ(after.size(), LandscapeSubFolders().size());
    // The lookup goes through resolveExisting and not a plain path test, since in the
    // OtherCapitals case the folder on disk may be spelt differently from the name in the list.
    for (const std::string& folder : LandscapeSubFolders())
        EXPECT_TRUE(platform::paths::resolveExisting(base.string() + "/" + folder)) << folder;
    // Compared by exact spelling: a folder renamed to the listed capitals would fail here although
    // the loop above accepts it.
    for (const std::string& folder : before)
        EXPECT_TRUE(after.count(folder)) << folder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // "/keep.txt" has 9 characters, so cutting 9 off the end leaves the folder:
        // "Textures/keep.txt" becomes "Textures".
        EXPECT_EQ(install.read("Landscapes/Land/" + files[i]),
                  "kept " + files[i].substr(0, files[i].size() - 9));
        // Catches a file that was written again with the same text, which the content check cannot
        // see.
        EXPECT_EQ(fs::last_write_time(base / files[i]), times[i]) << files[i];
    }
    // The landscape commands find their relative paths from the executable's folder.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), bin.path()));
}

// The last argument turns the case's name into the test's name; GoogleTest needs these to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LandscapeFolders,
    ::testing::Values(
        FoldersCase{"None", {}},
        FoldersCase{"Some",
                    {"Textures", "Airports", "Working/HeightMaps/22.5m", "Working/Terragen/Tiles"}},
        FoldersCase{"All", LandscapeSubFolders()},
        // Copied from elsewhere with other capitals: found, not made twice.
        FoldersCase{"OtherCapitals", {"textures", "WORKING/heightmaps", "autogen/TEXTURES"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvelWindowTest, ChoosingMakesTheMissingLandscapeFolderItself) {
    writeSimulator();
    registerInstall(installDir());
    TForm1& form = start();
    ::testing::internal::CaptureStderr();
    form.ComboBox3Change("Fresh");
    ::testing::internal::GetCapturedStderr();
    // The landscape's folder was never made by the test, so this call throws unless the choice
    // created it.
    EXPECT_EQ(foldersUnder(install.path() / "Landscapes" / "Fresh").size(),
              LandscapeSubFolders().size());
}

TEST_F(KorvelWindowTest, SampleOpensWithItsObjectsCountedInTheStatusBar) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    QLabel* panel8 = form.StatusPanel(8);

    // No landscape: the timer leaves the panel alone.
    panel8->setText("untouched");
    form.Timer1Timer();
    // A marker text tells "left alone" from "cleared": a tick that wrote even an empty string
    // would fail here.
    EXPECT_EQ(panel8->text(), "untouched");

    ::testing::internal::CaptureStderr();
    form.ComboBox3Change("Sample");
    // A failed opening is reported on stderr and leaves no document; it does not throw. The
    // captured text is therefore searched, and printed if the check fails.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("could not be opened"), std::string::npos) << errors;
    ASSERT_TRUE(form.LandscapeOpen());
    // The streamed part runs only when the expectation fails, so at(0) is not reached while the
    // list is empty.
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    form.Timer1Timer();
    EXPECT_EQ(panel8->text(), "ObjCount: 30");

    // The count is the document's, read on every tick.
    form.Landscape()->Objects->Delete(0);
    form.Timer1Timer();
    EXPECT_EQ(panel8->text(), "ObjCount: 29");
    // A null override cursor means that the hourglass set for the opening was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Object models that cannot be read keep their catalogue entries, so placed objects of their
// types keep their colours; the files are named to the user once each time the landscape opens.
TEST_F(KorvelWindowTest, UnreadableObjectModelsAreShownOncePerOpening) {
    writeSample();
    const std::string objects = "Landscapes/Sample/World/Objects/";
    const std::string barn = install.read(objects + "Barn.c3d");
    // Half of a real model keeps a genuine beginning, while Wrong.c3d is wrong from its first
    // byte; the two reach the reader's failure in different ways.
    install.write(objects + "Barn.c3d", barn.substr(0, barn.size() / 2)); // ends early
    install.write(objects + "Wrong.c3d", "not a model");
    // The key is the type's name without ".c3d". The colour is looked up for a type whose model
    // cannot be read, which is what the last loop verifies.
    bin.write("Settings.ini", "[ObjectColors]\r\nBarn=255\r\n");
    registerInstall(installDir());
    TForm1& form = start();
    // The message list is not cleared between rounds, so its size must equal the round's number:
    // 1, then 2. Both files have to be in that one message, as a box for each file would give 2 in
    // the first round.
    for (std::size_t opening = 1; opening <= 2; ++opening) {
        form.ComboBox3Change("Sample");
        ASSERT_TRUE(form.LandscapeOpen());
        ASSERT_EQ(messages.shown().size(), opening);
        const auto& shown = messages.shown().back();
        EXPECT_EQ(shown.caption, "Warning");
        EXPECT_NE(shown.text.find("Barn.c3d"), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find("Wrong.c3d"), std::string::npos) << shown.text;
    }
    // Taken after the last opening, because choosing a landscape replaces the document and a
    // reference from an earlier one would dangle.
    const TGroundObjs& placed = *form.Landscape()->Objects;
    int barns = 0;
    for (std::size_t i = 0; i < placed.Count(); ++i)
        if (placed[i].Name == "Barn") {
            ++barns;
            EXPECT_EQ(placed[i].Color, 255u);
        }
    // Without a single Barn the loop would check nothing and still pass.
    EXPECT_GT(barns, 0);
}

// Ways to spoil the sample after it has opened once. The switch in the test below carries each of
// them out, so a new value needs an arm there and a row in the case table.
enum class Fault {
    NoTerrain,
    ShortTerrain,
    HugeGrid,
    NegativeWidth,
    ZeroResolution,
    BadCalibration,
    ExecutableFolderGone
};

struct FailCase {
    const char* name;
    Fault fault;
    const char* reason; // part of the line on stderr and of the warning
};

class FailedOpen : public KorvelWindowTest, public ::testing::WithParamInterface<FailCase> {
protected:
    // The sample terrain with its header changed by edit.
    void editTerrainHeader(const std::function<void(TTRNHeader&)>& edit) {
        std::string bytes = install.read("Landscapes/Sample/Sample.trn");
        std::optional<TTRNHeader> header = ReadTRNHeader(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        // In a helper an ASSERT leaves only the helper. The test would go on with the terrain
        // unchanged, and then fail because the landscape opens.
        ASSERT_TRUE(header);
        edit(*header);
        const auto written = WriteTRNHeader(*header);
        // Overwrites as many bytes as the written header has, so the file keeps its length and the
        // data behind the header stays at its offsets.
        bytes.replace(0, written.size(), reinterpret_cast<const char*>(written.data()),
                      written.size());
        install.write("Landscapes/Sample/Sample.trn", bytes);
    }
};

// Opens the sample, spoils it on disk and chooses it again. The failure therefore happens with a
// document already open, and both the old document and its traces in the window have to go.
TEST_P(FailedOpen, LeavesNoDocumentSaysWhyAndStillRefills) {
    const FailCase& c = GetParam();
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    std::vector<TLandscape*> refills;
    QObject::connect(&form, &TForm1::documentListsRefill, [&](TLandscape* landscape) {
        // Checked inside the handler because the order matters: the cursor must be restored before
        // the lists are refilled, and after the opening returns that can no longer be seen.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "refilled under the hourglass";
        refills.push_back(landscape);
    });
    form.ComboBox3Change("Sample"); // a document that the failed open must free
    ASSERT_TRUE(form.LandscapeOpen());
    // Gives the panel something to lose, so that the empty text expected at the end comes from
    // clearing.
    form.StatusPanel(8)->setText("before");

    switch (c.fault) {
    case Fault::NoTerrain:
        fs::remove(landscapeDir("Sample") + "Sample.trn");
        break;
    case Fault::ShortTerrain:
        install.write("Landscapes/Sample/Sample.trn", "short");
        break;
    case Fault::HugeGrid:
        // 200000 x 200000 is 40,000,000,000 cells, more than a 32-bit number holds, while the file
        // behind the header keeps the sample's size.
        editTerrainHeader([](TTRNHeader& h) { h.Width = h.Height = 200000; });
        break;
    case Fault::NegativeWidth:
        editTerrainHeader([](TTRNHeader& h) { h.Width = -h.Width; });
        break;
    case Fault::ZeroResolution:
        editTerrainHeader([](TTRNHeader& h) { h.Resolution = 0; });
        break;
    case Fault::BadCalibration:
        // The first row is well formed and only the second has a word in its third field: one bad
        // row is enough to fail the opening.
        install.write("Landscapes/Sample/Working/CalibrationPoints.csv", "10,20,46.5,7.25\r\n"
                                                                         "10,20,north,7.25\r\n");
        break;
    case Fault::ExecutableFolderGone:
        // An opening leaves the program's folder as the current one, as the folder test above
        // checks. With that folder gone the opening has to fail even though the landscape is
        // intact.
        fs::remove_all(bin.path());
        break;
    }
    // Chosen as a user does, in the list.
    QComboBox* chooser = form.LandscapeChooser();
    // Setting the index in code does not raise textActivated, which Qt keeps for the user's own
    // choice. The test therefore emits it by hand.
    chooser->setCurrentIndex(chooser->findText("Sample"));
    ::testing::internal::CaptureStderr();
    emit chooser->textActivated("Sample");
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(form.LandscapeOpen());
    EXPECT_EQ(form.Landscape(), nullptr);
    EXPECT_NE(errors.find("Landscape Sample could not be opened: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    // The same text in a warning box; the list shows no landscape as chosen.
    ASSERT_EQ(messages.shown().size(), 1u);
    // The added line break ties the box's text to the end of the stderr line: the two must match
    // to the last character.
    EXPECT_NE(errors.find(messages.shown()[0].text + "\n"), std::string::npos) << errors;
    EXPECT_EQ(messages.shown()[0].caption, "Warning");
    EXPECT_EQ(messages.shown()[0].severity, platform::Severity::Warning);
    EXPECT_EQ(chooser->currentIndex(), -1);
    EXPECT_EQ(chooser->currentText(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // One refill for the opening that worked, one with null for the failure. refills[0] points to
    // a document that has been freed by now, so it may be compared with null but not followed.
    ASSERT_EQ(refills.size(), 2u);
    EXPECT_NE(refills[0], nullptr);
    EXPECT_EQ(refills[1], nullptr);
    // The freed landscape's object count goes with it.
    form.Timer1Timer();
    EXPECT_EQ(form.StatusPanel(8)->text().toStdString(), "");
}

// Each reason is a fragment, so the wording around it may change. For a missing and for a short
// terrain file only the file's name is asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOpen,
    ::testing::Values(FailCase{"NoTerrain", Fault::NoTerrain, "Sample.trn"},
                      FailCase{"ShortTerrain", Fault::ShortTerrain, "Sample.trn"},
                      FailCase{"HugeGrid", Fault::HugeGrid, "200000 x 200000"},
                      FailCase{"NegativeWidth", Fault::NegativeWidth, "grid of -"},
                      FailCase{"ZeroResolution", Fault::ZeroResolution, "resolution of 0"},
                      FailCase{"BadCalibration", Fault::BadCalibration, "CalibrationPoints.csv"},
                      FailCase{"ExecutableFolderGone", Fault::ExecutableFolderGone,
                               "program's folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the window shows of a landscape: its map, the status bar and the tool panels' lists and
// tools.
struct ShownState {
    bool mapDrawn = false;
    QStringList status, objectTypes, calibrationPoints, airports;
    // Three main tools, then three object tools, in the order in which Shown pushes them.
    std::vector<bool> toolsDown;
    // A new member joins the comparison by itself, but means nothing until Shown fills it, and
    // shows in a failure only if operator<< prints it.
    bool operator==(const ShownState&) const = default;
};

// GoogleTest finds this by argument lookup when a comparison fails, so it has to stay in the
// namespace of ShownState.
std::ostream& operator<<(std::ostream& out, const ShownState& s) {
    const auto join = [](const QStringList& list) { return list.join(" | ").toStdString(); };
    out << "map " << (s.mapDrawn ? "drawn" : "empty") << "; status [" << join(s.status)
        << "]; types [" << join(s.objectTypes) << "]; calibration [" << join(s.calibrationPoints)
        << "]; airports [" << join(s.airports) << "]; tools down";
    for (bool down : s.toolsDown)
        out << ' ' << down;
    return out;
}

// Reads the widgets and not the document, so it works with no landscape open and catches text left
// over from a freed one.
ShownState Shown(TForm1& form) {
    ShownState s;
    s.mapDrawn = !form.MapView()->Image().isNull();
    for (int i = 0; i < 9; ++i)
        s.status << form.StatusPanel(i)->text();
    TToolPanels& panels = form.ToolPanels();
    for (int i = 0; i < panels.ObjectChooser()->count(); ++i)
        s.objectTypes << panels.ObjectChooser()->itemText(i);
    for (int i = 0; i < panels.CalibrationList()->count(); ++i)
        s.calibrationPoints << panels.CalibrationList()->item(i)->text();
    for (int i = 0; i < panels.AirportList()->count(); ++i)
        s.airports << panels.AirportList()->item(i)->text();
    for (TMainTool tool : {TMainTool::Select, TMainTool::Move, TMainTool::Pan})
        s.toolsDown.push_back(panels.MainToolButton(tool)->isChecked());
    for (TObjectTool tool : {TObjectTool::Single, TObjectTool::Brush, TObjectTool::Eraser})
        s.toolsDown.push_back(panels.ObjectToolButton(tool)->isChecked());
    return s;
}

// A landscape that cannot be opened after one that was: the window shows what it showed before
// any landscape was chosen, not the freed one's map, object count and lists.
TEST_F(KorvelWindowTest, FailedOpenLeavesTheWindowAsBeforeAnyLandscapeWasChosen) {
    writeSample();
    std::string trn = install.read("Landscapes/Sample/Sample.trn");
    std::optional<TTRNHeader> header =
        ReadTRNHeader(std::span(reinterpret_cast<const std::uint8_t*>(trn.data()), trn.size()));
    ASSERT_TRUE(header);
    // Everything else in the terrain stays as in the sample, so the zero resolution is what makes
    // "Broken" fail.
    header->Resolution = 0;
    const auto written = WriteTRNHeader(*header);
    trn.replace(0, written.size(), reinterpret_cast<const char*>(written.data()), written.size());
    install.write("Landscapes/Broken/Broken.trn", trn);
    registerInstall(installDir());
    TForm1& form = start();
    const ShownState before = Shown(form);
    // The snapshot is the yardstick for the rest of the test; if a map were already drawn here,
    // the later comparison would prove nothing.
    ASSERT_FALSE(before.mapDrawn);

    QComboBox* chooser = form.LandscapeChooser();
    const auto choose = [&](const QString& name) {
        chooser->setCurrentIndex(chooser->findText(name));
        emit chooser->textActivated(name);
        settle();
    };
    choose("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    // The tool, the mouse move and the tick put something into each kind of state that the failure
    // must undo: a button held down, the position panel and the object count.
    QTest::mouseClick(form.ToolPanels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    QTest::mouseMove(form.MapView(), QPoint(260, 240));
    form.Timer1Timer();
    const ShownState opened = Shown(form);
    // These checks show that the opened state really differs from the first snapshot, so that
    // matching it again later is not trivially true.
    EXPECT_TRUE(opened.mapDrawn);
    EXPECT_EQ(opened.status[8], "ObjCount: 30");
    EXPECT_NE(opened.status[0], "");
    EXPECT_FALSE(opened.objectTypes.isEmpty());
    EXPECT_FALSE(opened.calibrationPoints.isEmpty());
    EXPECT_FALSE(opened.airports.isEmpty());

    ::testing::internal::CaptureStderr();
    choose("Broken");
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(form.LandscapeOpen());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("resolution of 0"), std::string::npos);
    // The count is written by the timer, so a tick is needed to show that it does not put the old
    // number back.
    form.Timer1Timer();
    EXPECT_EQ(Shown(form), before);
    // Nothing on the map answers the mouse, nor does the layer list bring anything back.
    QTest::mouseMove(form.MapView(), QPoint(280, 250));
    QTest::mouseClick(form.MapView(), Qt::LeftButton, {}, QPoint(280, 250));
    form.LayerList()->setCurrentRow(5);
    form.Timer1Timer();
    EXPECT_EQ(Shown(form), before);
    // On screen the map is the empty view's background alone.
    const QImage screen = form.MapView()->grab().toImage();
    // Compares every seventh pixel each way, about one in 49, with the corner pixel; anything of
    // some size left of the map would be hit.
    for (int y = 0; y < screen.height(); y += 7)
        for (int x = 0; x < screen.width(); x += 7)
            ASSERT_EQ(screen.pixel(x, y), screen.pixel(0, 0)) << x << ", " << y;
}

TEST_F(KorvelWindowTest, RefillFollowsAnOpenWithTheNewDocument) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    std::vector<TLandscape*> refills;
    QObject::connect(&form, &TForm1::documentListsRefill,
                     [&](TLandscape* landscape) { refills.push_back(landscape); });
    form.ComboBox3Change("Sample");
    ASSERT_EQ(refills.size(), 1u);
    ASSERT_NE(refills[0], nullptr);
    // The signal carries the document the window now holds, so a handler may use either.
    EXPECT_EQ(refills[0], form.Landscape());
    EXPECT_EQ(refills[0]->CalibrationPoints.size(), form.Landscape()->CalibrationPoints.size());
}

TEST_F(KorvelWindowTest, ResizeSizesTheViewBitmapAndThePaintDrawsIt) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    form.resize(900, 700);
    settle();
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    settle();
    const QSize first = form.MapView()->size();
    EXPECT_EQ(form.Landscape()->ViewBitmap.size(), first);
    EXPECT_EQ(form.MapView()->Image().size(), first);

    // The view is anchored: it follows the window. The resize itself draws nothing.
    form.resize(1100, 800);
    // Delivers the waiting resize events and nothing else. A full round of events would also
    // paint, and the state between resize and paint could not be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Resize);
    const QSize second = form.MapView()->size();
    ASSERT_NE(second, first);
    // The window grew from 900 to 1100, and all 200 pixels went to the map's width.
    EXPECT_EQ(second.width() - first.width(), 200);
    EXPECT_EQ(form.Landscape()->ViewBitmap.size(), second);
    EXPECT_EQ(form.MapView()->Image().size(), first);

    // repaint draws before it returns, unlike update, which would only queue a paint.
    form.MapView()->repaint();
    EXPECT_EQ(form.MapView()->Image().size(), second);
}

TEST_F(KorvelWindowTest, TheMapDrawnByAnOpeningIsShownWithoutDrawingItAgain) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    settle();
    int paintDraws = 0;
    // The hook is copied before it is replaced; the wrapper calls this copy, where calling onPaint
    // would call itself without end.
    const std::function<void()> draw = form.MapView()->onPaint;
    form.MapView()->onPaint = [&] {
        paintDraws += form.Landscape() != nullptr; // the opening itself lets paints through
        draw();
    };
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    // A deep copy: later drawing into ViewBitmap leaves it as the opening made it.
    const QImage opened = form.Landscape()->ViewBitmap.copy();
    settle();
    EXPECT_EQ(paintDraws, 0);
    EXPECT_EQ(form.MapView()->Image(), opened);
    // Any later paint draws afresh.
    form.MapView()->repaint();
    EXPECT_EQ(paintDraws, 1);
    form.MapView()->repaint();
    EXPECT_EQ(paintDraws, 2);
}

TEST_F(KorvelWindowTest, ChooserMenusAndMapAreOffWhileTheProgressWindowRuns) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    TLandscape* const open = form.Landscape();

    const auto enabled = [&form] {
        return std::vector<bool>{form.LandscapeChooser()->isEnabled(), form.menuBar()->isEnabled(),
                                 form.MapView()->isEnabled(), form.LayerList()->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
    form.ProgressBarForm().StartProgress("Working");
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    // Even called directly, the chooser does not free the document under the operation.
    form.ComboBox3Change("Sample");
    EXPECT_EQ(form.Landscape(), open);
    form.ProgressBarForm().StepProgress(5, 10, true);
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    // Step 10 of 10 ends the operation and gives the controls back, where step 5 of 10 left them
    // off.
    form.ProgressBarForm().StepProgress(10, 10, true);
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
}

} // namespace
