// Edits that are not saved yet: closing the window or choosing another landscape asks first.
#include "WindowFixture.h"

#include "landscape_editing/app/window/AirportPropertiesForm.h"
#include "landscape_editing/app/window/EnterPositionForm.h"
#include "landscape_editing/core/GroundObjs.h"
#include "landscape_editing/core/Landscape.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

// Drives the main window as a user would, with clicks, wheel turns, drags and menu commands, and
// reads back the recorded message boxes and the saved object file. A case first opens the sample
// beside a second landscape, then edits or looks around, then leaves. The edit helpers work on the
// open landscape and must not run before one is open. Answers to boxes are queued before the
// command that shows them.
class UnsavedChanges : public KorvelWindowTest {
public: // the edits of the cases below act through these
    TForm1& form() { return *window; }
    // The sample and a second landscape "Other" (the sample's terrain alone), the sample open.
    TForm1& openSampleBesideOther() {
        // The order matters: both landscape folders must exist and be registered before the start
        // fills the chooser, or choose() would not find them.
        writeSample();
        fs::create_directories(landscapeDir("Other"));
        fs::copy_file(landscapeDir("Sample") + "Sample.trn", landscapeDir("Other") + "Other.trn");
        registerInstall(installDir());
        start();
        choose("Sample");
        // Not a fatal check, since those need a function that returns void. The tests that go on
        // to use the landscape check again where it matters.
        EXPECT_TRUE(window->LandscapeOpen());
        // Drops whatever the opening reported, so later counts begin at zero.
        messages.clear();
        return *window;
    }
    // Chosen in the landscape list as a user does.
    void choose(const QString& name) {
        // Setting the index in code does not emit textActivated, which Qt keeps for a choice by
        // the user, so the signal is sent by hand. The index goes first, so the chooser already
        // shows the new name when the window reacts, as with a real click.
        QComboBox* chooser = window->LandscapeChooser();
        chooser->setCurrentIndex(chooser->findText(name));
        emit chooser->textActivated(name);
    }
    // Looked up at each call and not stored, so it follows a change of landscape. It dereferences
    // the pointer and needs an open landscape.
    TLandscape& land() { return *window->Landscape(); }
    TToolPanels& panels() { return window->ToolPanels(); }
    QWidget* map() { return window->MapView(); }
    // Zooms in notches at the landscape point (x, y), by default the one at view pixel
    // (300, 300), and gives where it is on the map then.
    QPoint wheelIn(int notches, std::optional<TPointD> at = std::nullopt) {
        // The default is turned into a landscape point once, before any zooming, because pixel
        // (300, 300) may show another place after the first notch.
        const TPointD p = at.value_or(land().ScreenToWorld(300, 300));
        for (int i = 0; i < notches; ++i) {
            // Worked out again for each notch: the zoom can move the point on the view, and the
            // wheel event has to stay over it.
            const TPointI s = land().WorldToScreen(float(p.x), float(p.y));
            // Qt counts the angle in eighths of a degree, so 120 is one notch of an ordinary
            // wheel, and a positive value turns away from the user.
            QWheelEvent event(QPoint(s.x, s.y), map()->mapToGlobal(QPoint(s.x, s.y)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(map(), &event);
        }
        // The position after the last notch, which is where a caller has to click to hit the
        // point.
        const TPointI s = land().WorldToScreen(float(p.x), float(p.y));
        return {s.x, s.y};
    }
    // Moves in three steps of 3 pixels, so a drag from (300, 300) passes 303 and 306 and is
    // released at 309. The steps between give the map moves to react to, not just a press and a
    // release.
    void drag(QPoint from) {
        QTest::mousePress(map(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(map(), from + QPoint(3 * i, 0));
        QTest::mouseRelease(map(), Qt::LeftButton, {}, from + QPoint(9, 0));
    }
    void exitCommand() { MenuItemCalled(window->FileMenu(), "Exit")->trigger(); }
    // Keeps the boxes with Yes, No and Cancel, so the report of a save or of an error does not
    // count as a question.
    std::vector<platform::RecordingMessages::Shown> questions() const {
        std::vector<platform::RecordingMessages::Shown> asked;
        for (const auto& shown : messages.shown())
            if (shown.buttons == platform::Buttons::YesNoCancel)
                asked.push_back(shown);
        return asked;
    }
    void placeOneObject() {
        QComboBox* types = panels().ObjectChooser();
        // As with the landscape list, the index alone does not count as a user's choice, so
        // activated is sent as well. The type is set before the tool and the click that places the
        // object.
        types->setCurrentIndex(types->findText("Mast"));
        emit types->activated(types->currentIndex());
        QTest::mouseClick(panels().ObjectToolButton(TObjectTool::Single), Qt::LeftButton);
        QTest::mouseClick(map(), Qt::LeftButton, {}, QPoint(300, 300));
    }
    // Counts from the size of the file on disk, not from memory, which tells a saved edit from a
    // pending one. The file must exist as a regular file, because file_size throws otherwise.
    std::size_t savedObjects() const {
        return fs::file_size(landscapeDir("Sample") + "Sample.obj") / kPlacedObjectRecordSize;
    }
};

// The edit takes the fixture as an argument because the table is built before any test object
// exists.
struct EditCase {
    const char* name;
    std::function<void(UnsavedChanges&)> edit;
};

class EveryEdit : public UnsavedChanges, public ::testing::WithParamInterface<EditCase> {};

// Each kind of edit is unsaved until a save: Exit asks, Cancel keeps everything; after the save
// Exit closes without a question.
TEST_P(EveryEdit, AsksUntilSaved) {
    TForm1& form = openSampleBesideOther();
    // A fatal check inside an edit leaves just the edit's own function, so the test goes on after
    // it and checks the landscape again.
    GetParam().edit(*this);
    ASSERT_TRUE(form.LandscapeOpen());
    // Some edits show boxes of their own, such as the calibration. They are dropped here so that
    // the question is the single box counted below.
    messages.clear();

    // Cancel comes first, since it must leave the edit pending. The save that follows then has
    // something to clear.
    messages.queueAnswer(Answer::Cancel);
    exitCommand();
    settle();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Save changes to Sample?");
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNoCancel);
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(form.LandscapeOpen());

    MenuItemCalled(form.FileMenu(), "Save landscape")->trigger();
    EXPECT_EQ(messages.texts().back(), "Landscape saved.");
    // No answer is queued for the second Exit: after a save there must be no box at all.
    messages.clear();
    exitCommand();
    settle();
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EveryEdit,
    ::testing::Values(EditCase{"ObjectPlaced", [](UnsavedChanges& t) { t.placeOneObject(); }},
                      EditCase{"ObjectTurned",
                               [](UnsavedChanges& t) {
                                   // House 7 stands at (2060, 2370).
                                   const QPoint at = t.wheelIn(4, TPointD{2060, 2370});
                                   QTest::mouseClick(t.panels().MainToolButton(TMainTool::Select),
                                                     Qt::LeftButton);
                                   QTest::mouseClick(t.map(), Qt::LeftButton, {}, at);
                                   // Makes sure the click hit the house. Without a selection the
                                   // slider would have no object to turn, and the case would test
                                   // nothing.
                                   ASSERT_EQ(t.land().SelectedObject, &(*t.land().Objects)[7]);
                                   t.panels().Slider(TSlider::SelectedHeading)->setValue(45);
                               }},
                      EditCase{"ForestPainted",
                               [](UnsavedChanges& t) {
                                   t.wheelIn(3);
                                   // The layer is chosen before its tool, as a user would do it;
                                   // the flattening case does the same with row 1.
                                   t.form().LayerList()->setCurrentRow(3);
                                   QTest::mouseClick(t.panels().ForestButton(TForestLayer::S),
                                                     Qt::LeftButton);
                                   t.drag(QPoint(300, 300));
                               }},
                      EditCase{"TerrainFlattened",
                               [](UnsavedChanges& t) {
                                   t.wheelIn(4);
                                   t.form().LayerList()->setCurrentRow(1);
                                   QTest::mouseClick(t.panels().FlattenButton(), Qt::LeftButton);
                                   t.drag(QPoint(300, 300));
                               }},
                      EditCase{"AirportAdded",
                               [](UnsavedChanges& t) {
                                   auto& dialog = t.form().AirportPropertiesForm();
                                   // Queued before the dialog opens, so that it fires from the
                                   // event loop running while the dialog is up. Placed after
                                   // Add2Click, it would come too late to close it.
                                   QTimer::singleShot(0, &dialog,
                                                      [&dialog] { dialog.Button1Click(); });
                                   t.form().Add2Click();
                               }},
                      EditCase{"CalibrationPointAdded",
                               [](UnsavedChanges& t) {
                                   TEnterPositionForm& dialog = t.form().EnterPositionForm();
                                   // The fields are filled and confirmed in one queued step, again
                                   // set up before the command that shows the dialog.
                                   QTimer::singleShot(0, &dialog, [&dialog] {
                                       dialog.LatitudeEdit()->setText("46.5");
                                       dialog.LongitudeEdit()->setText("7.25");
                                       dialog.Button1Click();
                                   });
                                   t.form().Add1Click(QPoint(200, 200));
                               }},
                      EditCase{"Recalibrated",
                               [](UnsavedChanges& t) {
                                   t.form().LayerList()->setCurrentRow(2);
                                   for (QPushButton* b :
                                        t.form().centralWidget()->findChildren<QPushButton*>())
                                       if (b->text() == "Calibrate")
                                           b->click(); // OK to the question, then the result
                                   // Confirms that the calibration changed the terrain, so a
                                   // button that was not found fails here and not later as a
                                   // missing question.
                                   ASSERT_TRUE(t.land().TrnChanged);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Leave { ExitCommand, CloseBox, ChooseOther };
// The last one answers Yes like the first, but the disk is prepared so that the save fails.
enum class Reply { Yes, No, Cancel, YesButSaveFails };

struct LeaveCase {
    const char* name;
    Leave leave;
    Reply reply;
};

class Leaving : public UnsavedChanges, public ::testing::WithParamInterface<LeaveCase> {};

// Crosses the ways of leaving with the replies. The outcome is read from three places: the window,
// the landscape in memory and the object file on disk.
TEST_P(Leaving, TheAnswerDecides) {
    const LeaveCase& c = GetParam();
    TForm1& form = openSampleBesideOther();
    // Taken before the edit and before the object file may be replaced by a folder, whose size
    // could not be read.
    const std::size_t before = savedObjects();
    placeOneObject();
    // The count in memory with the new object, and so the count expected on disk after a
    // successful save.
    const std::size_t edited = land().Objects->Count();
    if (c.reply == Reply::YesButSaveFails) {
        // A folder where the placed objects go: the save cannot replace it.
        fs::remove(landscapeDir("Sample") + "Sample.obj");
        fs::create_directory(landscapeDir("Sample") + "Sample.obj");
    }
    messages.clear();
    // Yes and YesButSaveFails both fall to the last branch and queue Yes.
    messages.queueAnswer(c.reply == Reply::No       ? Answer::No
                         : c.reply == Reply::Cancel ? Answer::Cancel
                                                    : Answer::Yes);
    switch (c.leave) {
    case Leave::ExitCommand:
        exitCommand();
        break;
    case Leave::CloseBox:
        form.close();
        break;
    case Leave::ChooseOther:
        ::testing::internal::CaptureStderr();
        // Other has a terrain file and nothing else. What its opening prints to the error stream
        // is captured and dropped to keep the test output readable.
        choose("Other");
        ::testing::internal::GetCapturedStderr();
        break;
    }
    settle();
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0].text, "Save changes to Sample?");

    // A failed save has to act like Cancel, or the edit would be lost with the window or the
    // landscape.
    const bool stays = c.reply == Reply::Cancel || c.reply == Reply::YesButSaveFails;
    if (stays) {
        EXPECT_TRUE(form.isVisible());
        ASSERT_TRUE(form.LandscapeOpen());
        EXPECT_EQ(land().Settings.ChosenLandscape, "Sample");
        EXPECT_EQ(land().Objects->Count(), edited);
        // choose() had already set the list to Other, so this checks that it was put back to the
        // landscape still open.
        EXPECT_EQ(form.LandscapeChooser()->currentText(), "Sample");
    } else if (c.leave == Leave::ChooseOther) {
        ASSERT_TRUE(form.LandscapeOpen());
        EXPECT_EQ(land().Settings.ChosenLandscape, "Other");
    } else {
        EXPECT_FALSE(form.isVisible());
    }
    // With a failed save the object file is a folder, so its records are not counted, and the last
    // box must be the error.
    if (c.reply == Reply::YesButSaveFails) {
        EXPECT_EQ(messages.shown().back().caption, "Error");
    } else {
        // Yes leaves the edited count on disk, while No and Cancel leave the old one. Yes shows
        // two boxes, the question and the report of the save; the others show the question alone.
        EXPECT_EQ(savedObjects(), c.reply == Reply::Yes ? edited : before);
        EXPECT_EQ(messages.shown().size(), c.reply == Reply::Yes ? 2u : 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Leaving,
    ::testing::Values(LeaveCase{"ExitYes", Leave::ExitCommand, Reply::Yes},
                      LeaveCase{"ExitNo", Leave::ExitCommand, Reply::No},
                      LeaveCase{"ExitCancel", Leave::ExitCommand, Reply::Cancel},
                      LeaveCase{"ExitSaveFails", Leave::ExitCommand, Reply::YesButSaveFails},
                      LeaveCase{"CloseYes", Leave::CloseBox, Reply::Yes},
                      LeaveCase{"CloseNo", Leave::CloseBox, Reply::No},
                      LeaveCase{"CloseCancel", Leave::CloseBox, Reply::Cancel},
                      LeaveCase{"ChooseYes", Leave::ChooseOther, Reply::Yes},
                      LeaveCase{"ChooseNo", Leave::ChooseOther, Reply::No},
                      LeaveCase{"ChooseCancel", Leave::ChooseOther, Reply::Cancel},
                      LeaveCase{"ChooseSaveFails", Leave::ChooseOther, Reply::YesButSaveFails}),
    [](const auto& info) { return std::string(info.param.name); });

// Looking around changes nothing: no question on leaving.
TEST_F(UnsavedChanges, ViewingOnlyAsksNothing) {
    TForm1& form = openSampleBesideOther();
    // A type chosen with nothing selected is only the type of new objects.
    QComboBox* types = panels().ObjectChooser();
    types->setCurrentIndex(types->findText("House"));
    emit types->activated(types->currentIndex());
    const QPoint at = wheelIn(4, TPointD{2060, 2370});
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    QTest::mouseClick(map(), Qt::LeftButton, {}, at);
    // Proves that the click selected something, so selecting is among the actions shown to leave
    // the landscape unchanged.
    ASSERT_NE(land().SelectedObject, nullptr);
    drag(QPoint(200, 200)); // a band
    QTest::mouseClick(panels().MainToolButton(TMainTool::Pan), Qt::LeftButton);
    drag(QPoint(250, 250));
    // Visits other layers and ends on row 0, so switching layers is covered without using their
    // tools.
    for (int row : {1, 2, 3, 5, 0})
        form.LayerList()->setCurrentRow(row);
    ::testing::internal::CaptureStderr();
    // Leaves Sample and comes back, so both the change of landscape and the later Exit are tested
    // for a question. No answer is queued, as none should be needed.
    choose("Other");
    choose("Sample");
    ::testing::internal::GetCapturedStderr();
    exitCommand();
    settle();
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
