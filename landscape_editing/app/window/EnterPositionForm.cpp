/*
 * Asks for a position and keeps the last accepted one in Latitude and Longitude, which the caller
 * reads after the dialog was accepted.
 */
#include "landscape_editing/app/window/EnterPositionForm.h"

#include "landscape_editing/core/AirportDialogModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TEnterPositionForm::TEnterPositionForm(platform::IMessages& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), latitude_(new QLineEdit(this)),
      longitude_(new QLineEdit(this)) {
    setWindowTitle("Position");
    auto* form = new QFormLayout(this);
    form->addRow("Latitude:", latitude_);
    form->addRow("Longitude:", longitude_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &TEnterPositionForm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEnterPositionForm::Button1Click() {
    // Both texts are read together, and the public values change only when the pair is good. After
    // an error the dialog stays open with the texts, and Latitude and Longitude still hold the
    // previous accepted position, or 0 if there was none.
    const auto entry =
        ReadPositionEntry(latitude_->text().toStdString(), longitude_->text().toStdString());
    if (!entry) {
        messages_.error(kPositionFormMessage, "Error");
        return;
    }
    Latitude = entry->Latitude;
    Longitude = entry->Longitude;
    accept();
}
