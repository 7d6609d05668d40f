// The airport properties dialog as the user works it, and its "<-----" button in the open
// landscape's coordinates.
#include "WindowFixture.h"

#include "engine/KxProjections.h"
#include "landscape_editing/app/window/AirportPropertiesForm.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/Numbers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// Finds the field by its Qt object name, so renaming a widget in the dialog breaks these tests. A
// wrong name is reported together with the name that was asked for.
QLineEdit* DialogEdit(TAirportPropertiesForm& dialog, const char* name) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

QSpinBox* DialogSpin(TAirportPropertiesForm& dialog, const char* name) {
    auto* spin = dialog.findChild<QSpinBox*>(name);
    EXPECT_NE(spin, nullptr) << name;
    return spin;
}

// Only the direction and the frequency vary between tests; the other values are fixed, and later
// checks such as Length 900 and the name "Alpha" refer to them.
TAirportRecord AirportWith(std::int32_t direction, float frequency) {
    TAirportRecord r;
    r.SetName("Alpha");
    r.Latitude = 46.5f;
    r.Longitude = 7.25f;
    r.Altitude = 812;
    r.Direction = direction;
    r.Length = 900;
    r.Width = 30;
    r.Frequency = frequency;
    return r;
}

// Runs the dialog on record: steps act while it is open, then OK is pressed (or Cancel when
// cancel is set). Returns whether it ended with OK.
bool RunDialog(TAirportPropertiesForm& dialog, TAirportRecord& record,
               const std::function<void()>& steps, bool cancel = false) {
    // EditAirport does not return until the dialog is closed, so the steps are queued first and
    // run from the dialog's own event loop. The captured references stay valid because this
    // function is still waiting in EditAirport when they are used.
    QTimer::singleShot(0, &dialog, [&] {
        if (steps)
            steps();
        // The steps may already have closed the dialog, so OK is pressed only while it is still
        // visible.
        if (cancel)
            dialog.reject();
        else if (dialog.isVisible())
            dialog.findChild<QPushButton*>("Button1")->click();
        if (dialog.isVisible()) // OK refused: leave it
            dialog.reject();
    });
    return dialog.EditAirport(record);
}

class AirportDialog : public ::testing::Test {
protected:
    // Declared before dialog because the dialog is constructed with it: members are built in this
    // order and destroyed in the reverse one.
    platform::RecordingMessages messages;
    TAirportPropertiesForm dialog{messages};
};

// A direction is stored in one of two forms: plain degrees, such as 270, or 100000 plus hundredths
// of a degree. 127050 less 100000 is 27050, which is 270 degrees and 50 hundredths.
struct DirectionCase {
    const char* name;
    std::int32_t stored;
    int degrees, hundredths;
    bool touch;           // tick "Asphalt" on and off again
    std::int32_t afterOk; // the stored direction after OK
};

class AirportDirections : public AirportDialog,
                          public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(AirportDirections, ShowAndStoreBothForms) {
    const DirectionCase& c = GetParam();
    TAirportRecord record = AirportWith(c.stored, 123.5f);
    const bool ok = RunDialog(dialog, record, [&] {
        EXPECT_EQ(DialogSpin(dialog, "SpinEdit2")->value(), c.degrees);
        EXPECT_EQ(DialogSpin(dialog, "SpinEdit7")->value(), c.hundredths);
        if (c.touch) {
            // Asked for without a name, so this is the first check box found in the dialog.
            auto* asphalt = dialog.findChild<QCheckBox*>();
            // Two clicks leave the box as it was, but the change events have run. They write the
            // whole record back, which turns a stored 270 into 100000 + 270 * 100 = 127000.
            asphalt->click();
            asphalt->click();
        }
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(record.Direction, c.afterOk);
    EXPECT_TRUE(messages.shown().empty());
}

// The old form survives an OK without changes and is converted by any change; the new form comes
// out the same either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, AirportDirections,
    ::testing::Values(DirectionCase{"OldFormUntouched", 270, 270, 0, false, 270},
                      DirectionCase{"OldFormAnyChange", 270, 270, 0, true, 127000},
                      DirectionCase{"NewForm", 127050, 270, 50, false, 127050},
                      DirectionCase{"NewFormAnyChange", 127050, 270, 50, true, 127050}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AirportDialog, FrequencyShowsMegahertzAndHundredths) {
    TAirportRecord record = AirportWith(127000, 123.5f);
    ASSERT_TRUE(RunDialog(dialog, record, [&] {
        EXPECT_EQ(DialogSpin(dialog, "SpinEdit5")->value(), 123);
        EXPECT_EQ(DialogSpin(dialog, "SpinEdit6")->value(), 50);
        // Only the hundredths change: 123 + 75 / 100 gives 123.75.
        DialogSpin(dialog, "SpinEdit6")->setValue(75);
    }));
    EXPECT_FLOAT_EQ(record.Frequency, 123.75f);
}

TEST_F(AirportDialog, NameIsCutTo32Characters) {
    TAirportRecord record = AirportWith(127000, 123.5f);
    const std::string forty = "Aerodrome de la Vallee Haute du Rhone 40";
    ASSERT_EQ(forty.size(), 40u);
    ASSERT_TRUE(RunDialog(dialog, record, [&] {
        DialogEdit(dialog, "Edit1")->setText(QString::fromStdString(forty));
    }));
    // The cut is by count alone: the 32nd character is the space after "du", and it is kept.
    EXPECT_EQ(record.Name(), forty.substr(0, 32));
}

TEST_F(AirportDialog, PositionThatIsNoNumberBlocksOkAndCancelKeepsTheRecord) {
    TAirportRecord record = AirportWith(127000, 123.5f);
    const TAirportRecord before = record;
    const bool ok = RunDialog(
        dialog, record,
        [&] {
            // A comma in place of the decimal point is not accepted as a number.
            DialogEdit(dialog, "Edit3")->setText("46,5");
            DialogSpin(dialog, "SpinEdit3")->setValue(1200); // after the latitude: not stored
            // OK is pressed within the steps, so the refusal can be observed while the dialog is
            // still open; RunDialog then cancels it.
            dialog.findChild<QPushButton*>("Button1")->click();
            EXPECT_TRUE(dialog.isVisible());
            // The length field shows 1200 but the dialog's airport still has 900: storing stops at
            // the first field that cannot be read.
            EXPECT_EQ(dialog.Airport().Length, 900);
        },
        true);
    EXPECT_FALSE(ok);
    // Exactly one message, from the press on OK. Typing the bad value, changing the length and
    // cancelling add none.
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Position should be in LL.DDDD form."});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(record.Length, before.Length);
    EXPECT_EQ(record.Latitude, before.Latitude);

    // Cancel after edits keeps the record as it was.
    EXPECT_FALSE(RunDialog(
        dialog, record, [&] { DialogEdit(dialog, "Edit1")->setText("Other"); }, true));
    EXPECT_EQ(record.Name(), "Alpha");
}

// The window hands the dialog the open landscape's header (the sample: 30 m grid steps).
TEST_F(KorvelWindowTest, PatchButtonWorksInTheOpenLandscape) {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    // The dialog is not run here: its fields are filled and its button clicked directly, which
    // needs no event loop.
    TAirportPropertiesForm& dialog = form.AirportPropertiesForm();
    // Puts 1.5 and 2.5 into the position fields first, so that a press that does nothing is
    // recognised by those values still being there. px and py choose the patch, x and y the offset
    // from its centre.
    const auto press = [&](const char* px, const char* py, const char* x, const char* y) {
        DialogEdit(dialog, "Edit3")->setText("1.5");
        DialogEdit(dialog, "Edit4")->setText("2.5");
        DialogEdit(dialog, "Edit2")->setText(px);
        DialogEdit(dialog, "Edit5")->setText(py);
        DialogEdit(dialog, "Edit6")->setText(x);
        DialogEdit(dialog, "Edit7")->setText(y);
        dialog.findChild<QPushButton*>("Button3")->click();
    };
    // No landscape: nothing to convert with.
    press("2", "3", "0", "0");
    EXPECT_EQ(DialogEdit(dialog, "Edit3")->text(), "1.5");

    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    const TTRNHeader& header = form.Landscape()->Header;
    ASSERT_EQ(header.Resolution, 30.0f);
    press("2", "3", "0", "0");
    // Patches are 1920 m wide here, so the centre of patch (2, 3) lies at 2.5 * 1920 = 4800 and
    // 3.5 * 1920 = 6720.
    const TVector3 expected = LocalToLatLon(TVector3{4800, 6720, 0}, header);
    const auto lat =
        platform::numbers::parseFloat(DialogEdit(dialog, "Edit3")->text().toStdString());
    const auto lon =
        platform::numbers::parseFloat(DialogEdit(dialog, "Edit4")->text().toStdString());
    ASSERT_TRUE(lat && lon);
    // The converted vector has the longitude in x and the latitude in y, the reverse of the order
    // of the edit fields.
    EXPECT_NEAR(*lat, expected.y, 1e-6);
    EXPECT_NEAR(*lon, expected.x, 1e-6);
    // Back at the centre of patch (2, 3), up to a Single latitude's step (about 0.4 m).
    const auto x = platform::numbers::parseFloat(DialogEdit(dialog, "Edit6")->text().toStdString());
    const auto y = platform::numbers::parseFloat(DialogEdit(dialog, "Edit7")->text().toStdString());
    ASSERT_TRUE(x && y);
    EXPECT_NEAR(*x, 0, 0.5);
    EXPECT_NEAR(*y, 0, 0.5);
    // The change events stored the position into the dialog's airport.
    EXPECT_FLOAT_EQ(dialog.Airport().Latitude, float(*lat));

    // A patch field that is no number: nothing changes.
    const QString before = DialogEdit(dialog, "Edit3")->text();
    DialogEdit(dialog, "Edit2")->setText("two");
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(DialogEdit(dialog, "Edit3")->text(), before);
}

} // namespace
