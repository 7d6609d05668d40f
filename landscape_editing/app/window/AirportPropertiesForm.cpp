/*
 * Runs a modal dialog that edits a private copy of one airport record. EditAirport copies the
 * caller's record into airport_ and ShowAirport spreads it over the controls. Each change in a
 * connected control then goes through InputFieldChange, which passes the whole set of fields to
 * the core function that updates airport_. OK merely checks that the position can be read and
 * accepts the dialog, because the edits are already in airport_; EditAirport then copies them
 * back. The loading_ flag must be set while the controls are filled, or the filling would count as
 * user edits.
 */
#include "landscape_editing/app/window/AirportPropertiesForm.h"

#include "platform/Codepage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

namespace {
// setRange also moves the current value into the range, so a box with the range 118 to 130 starts
// at 118 instead of 0. Later setValue calls are clamped in the same way.
QSpinBox* spin(int minimum, int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    return box;
}
// The record's name is held in code page 1252 while Qt expects UTF-8, so it is converted here for
// display; readFields converts it back.
QString fromAnsi(const std::string& s) {
    return QString::fromStdString(platform::codepage::cp1252ToUtf8(s));
}
} // namespace

TAirportPropertiesForm::TAirportPropertiesForm(platform::IMessages& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setWindowTitle("Airport properties");
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit("Empty", this);
    lat_ = new QLineEdit(this);
    lon_ = new QLineEdit(this);
    altitude_ = spin(-1000, 10000, this);
    direction_ = spin(0, 359, this);
    directionHundredths_ = spin(0, 99, this);
    length_ = spin(0, 100000, this);
    width_ = spin(0, 10000, this);
    asphalt_ = new QCheckBox("Asphalt", this);
    mhz_ = spin(118, 130, this);
    // Every hundredth, so a stored 122.80 shows as it is.
    hundredths_ = spin(0, 99, this);
    primaryReversed_ = new QCheckBox("Primary dir reversed", this);
    towPrimaryLeft_ = new QCheckBox("Tow primary dir left side", this);
    towSecondaryLeft_ = new QCheckBox("Tow secondary dir left side", this);
    patchX_ = new QLineEdit("0", this);
    patchY_ = new QLineEdit("0", this);
    x_ = new QLineEdit("0", this);
    y_ = new QLineEdit("0", this);

    // The names of the form's design, by which tests find the controls.
    const std::pair<QWidget*, const char*> names[] = {{name_, "Edit1"},
                                                      {lat_, "Edit3"},
                                                      {lon_, "Edit4"},
                                                      {altitude_, "SpinEdit1"},
                                                      {direction_, "SpinEdit2"},
                                                      {directionHundredths_, "SpinEdit7"},
                                                      {length_, "SpinEdit3"},
                                                      {width_, "SpinEdit4"},
                                                      {mhz_, "SpinEdit5"},
                                                      {hundredths_, "SpinEdit6"},
                                                      {patchX_, "Edit2"},
                                                      {patchY_, "Edit5"},
                                                      {x_, "Edit6"},
                                                      {y_, "Edit7"}};
    for (const auto& [widget, objectName] : names)
        widget->setObjectName(objectName);

    // Puts two controls side by side in one form row. The layout makes both children of the row
    // widget, which is itself a child of the dialog, so Qt deletes them with it.
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(a);
        layout->addWidget(b);
        return row;
    };
    form->addRow("Name", name_);
    form->addRow("LAT", lat_);
    form->addRow("LON", lon_);
    form->addRow("Altitude", altitude_);
    form->addRow("Direction", pair(direction_, directionHundredths_));
    form->addRow("Length", length_);
    form->addRow("Width", width_);
    form->addRow("", asphalt_);
    form->addRow("Frequency", pair(mhz_, hundredths_));
    form->addRow("", primaryReversed_);
    form->addRow("", towPrimaryLeft_);
    form->addRow("", towSecondaryLeft_);
    form->addRow("PATCHX", patchX_);
    form->addRow("PATCHY", patchY_);
    form->addRow("X", x_);
    form->addRow("Y", y_);
    auto* fill = new QPushButton("<-----", this);
    fill->setObjectName("Button3");
    form->addRow("", fill);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Button1");
    auto* cancel = new QPushButton("Cancel", this);
    form->addRow(pair(ok, cancel));
    connect(fill, &QPushButton::clicked, this, &TAirportPropertiesForm::Button3Click);
    connect(ok, &QPushButton::clicked, this, &TAirportPropertiesForm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The handlers are told which group changed, so that an edit of the frequency can be told
    // apart from an edit of any other field.
    const auto other = [this] { InputFieldChange(AirportControl::Other); };
    const auto frequency = [this] { InputFieldChange(AirportControl::Frequency); };
    // textChanged and valueChanged also fire when code sets the value. That is why Button3Click
    // reaches the record through lat_ and lon_, and why ShowAirport needs loading_. The patch and
    // X/Y edits are left unconnected: they serve the "<-----" conversion and do not report
    // changes.
    for (QLineEdit* edit : {name_, lat_, lon_})
        connect(edit, &QLineEdit::textChanged, this, other);
    for (QSpinBox* box : {altitude_, direction_, directionHundredths_, length_, width_})
        connect(box, &QSpinBox::valueChanged, this, other);
    for (QSpinBox* box : {mhz_, hundredths_})
        connect(box, &QSpinBox::valueChanged, this, frequency);
    // clicked fires on user action but not on setChecked, so filling the check boxes raises no
    // change.
    for (QCheckBox* box : {asphalt_, primaryReversed_, towPrimaryLeft_, towSecondaryLeft_})
        connect(box, &QCheckBox::clicked, this, other);
}

// Blocks in exec until the dialog closes. On Cancel the caller's record is untouched, and the
// abandoned edits stay in airport_ until the next call overwrites them.
bool TAirportPropertiesForm::EditAirport(TAirportRecord& record) {
    airport_ = record;
    ShowAirport();
    if (exec() != QDialog::Accepted)
        return false;
    record = airport_;
    return true;
}

void TAirportPropertiesForm::ShowAirport() {
    loading_ = true;
    // The leading :: picks the core function; without it the name would find this class's own
    // member, which hides it. The same holds in InputFieldChange.
    writeFields(::ShowAirport(airport_));
    loading_ = false;
}

void TAirportPropertiesForm::InputFieldChange(AirportControl changed) {
    if (!loading_)
        ::InputFieldChange(airport_, readFields(), changed);
}

void TAirportPropertiesForm::Button3Click() {
    // Both an unset callback and a null header mean there is no landscape to convert with, so the
    // button does nothing.
    const TTRNHeader* trn = header ? header() : nullptr;
    if (!trn)
        return;
    // The conversion works on a local copy of the fields. When it returns false the function
    // leaves before any control is written.
    TAirportDialogFields fields = readFields();
    if (!PatchPositionToLatLon(fields, *trn))
        return;
    // Each of these two calls fires textChanged when the text differs, so the record is updated
    // twice: first with the new latitude beside the old longitude, then with both new values.
    lat_->setText(QString::fromStdString(fields.Latitude));
    lon_->setText(QString::fromStdString(fields.Longitude));
    x_->setText(QString::fromStdString(fields.X));
    y_->setText(QString::fromStdString(fields.Y));
}

void TAirportPropertiesForm::Button1Click() {
    // Used here purely as a check; the values it reads are dropped, since the position is already
    // in airport_. On failure the dialog stays open with the typed texts, so they can be
    // corrected.
    if (ReadPositionEntry(lat_->text().toStdString(), lon_->text().toStdString()))
        accept();
    else
        messages_.error(kPositionFormMessage, "Error");
}

// Gathers every control, including the patch and X/Y edits that Button3Click needs. Split numbers
// stay split: a frequency of 122.80 is returned as 122 and 80.
TAirportDialogFields TAirportPropertiesForm::readFields() const {
    TAirportDialogFields f;
    f.Name = platform::codepage::utf8ToCp1252(name_->text().toStdString());
    f.Latitude = lat_->text().toStdString();
    f.Longitude = lon_->text().toStdString();
    f.Altitude = altitude_->value();
    f.DirectionDegrees = direction_->value();
    f.DirectionHundredths = directionHundredths_->value();
    f.Length = length_->value();
    f.Width = width_->value();
    f.Asphalt = asphalt_->isChecked();
    f.FrequencyMHz = mhz_->value();
    f.FrequencyHundredths = hundredths_->value();
    f.PrimaryReversed = primaryReversed_->isChecked();
    f.TowPrimaryLeft = towPrimaryLeft_->isChecked();
    f.TowSecondaryLeft = towSecondaryLeft_->isChecked();
    f.PatchX = patchX_->text().toStdString();
    f.PatchY = patchY_->text().toStdString();
    f.X = x_->text().toStdString();
    f.Y = y_->text().toStdString();
    return f;
}

// Does not touch the patch and X/Y edits, so their texts carry over from one airport to the next.
// Call it with loading_ set, as ShowAirport does.
void TAirportPropertiesForm::writeFields(const TAirportDialogFields& f) {
    name_->setText(fromAnsi(f.Name));
    lat_->setText(QString::fromStdString(f.Latitude));
    lon_->setText(QString::fromStdString(f.Longitude));
    altitude_->setValue(f.Altitude);
    direction_->setValue(f.DirectionDegrees);
    directionHundredths_->setValue(f.DirectionHundredths);
    length_->setValue(f.Length);
    width_->setValue(f.Width);
    asphalt_->setChecked(f.Asphalt);
    mhz_->setValue(f.FrequencyMHz);
    hundredths_->setValue(f.FrequencyHundredths);
    primaryReversed_->setChecked(f.PrimaryReversed);
    towPrimaryLeft_->setChecked(f.TowPrimaryLeft);
    towSecondaryLeft_->setChecked(f.TowSecondaryLeft);
}
