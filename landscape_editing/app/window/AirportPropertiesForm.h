/*
 * Declares the airport dialog behind the IAirportPropertiesDialog interface, so that its caller
 * hands over a record and learns from the result whether it was changed.
 */
#pragma once

#include "landscape_editing/core/Airport.h"
#include "landscape_editing/core/AirportDialogModel.h"
#include "platform/Messages.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The airport properties dialog: edits a private copy of one record.
class TAirportPropertiesForm : public QDialog, public IAirportPropertiesDialog {
public:
    TAirportPropertiesForm(platform::IMessages& messages, QWidget* parent = nullptr);

    // Returns true after OK, with record overwritten; on false record is as it was.
    bool EditAirport(TAirportRecord& record) override;
    // The open landscape's header for the "<-----" button; none without a landscape.
    std::function<const TTRNHeader*()> header;

    void ShowAirport();
    void InputFieldChange(AirportControl changed);
    void Button3Click();
    void Button1Click();

    const TAirportRecord& Airport() const { return airport_; }

private:
    TAirportDialogFields readFields() const;
    void writeFields(const TAirportDialogFields& fields);

    // Held by reference, so the message service must outlive the dialog.
    platform::IMessages& messages_;
    TAirportRecord airport_;
    // True while ShowAirport fills the controls; InputFieldChange ignores changes then.
    bool loading_ = false;
    QLineEdit *name_, *lat_, *lon_, *patchX_, *patchY_, *x_, *y_;
    QSpinBox *altitude_, *direction_, *directionHundredths_, *length_, *width_, *mhz_, *hundredths_;
    QCheckBox *asphalt_, *primaryReversed_, *towPrimaryLeft_, *towSecondaryLeft_;
};
