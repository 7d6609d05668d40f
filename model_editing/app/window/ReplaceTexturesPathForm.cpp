/*
 * Builds a two-field dialog that closes as accepted or rejected and leaves both texts in their
 * fields for the caller to read.
 */
#include "model_editing/app/window/ReplaceTexturesPathForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TReplaceTexturesPathForm::TReplaceTexturesPathForm(QWidget* parent)
    : QDialog(parent), replace_(new QLineEdit(this)), with_(new QLineEdit(this)) {
    setWindowTitle("Replace textures path");
    auto* form = new QFormLayout(this);
    form->addRow("Replace:", replace_);
    form->addRow("With:", with_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    // Enter confirms only from "With:", so no button is the default.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Without a label the row spans both columns, so the stretch pushes the buttons to the right
    // edge.
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in "Replace:" does nothing, since neither button reacts to it there.
    connect(with_, &QLineEdit::returnPressed, this, &QDialog::accept);
    setTabOrder(replace_, with_);
}
