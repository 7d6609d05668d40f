#pragma once

#include "platform/Messages.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace platform::qt {

// The message box of the apps: the caption as window title, the icon of the severity, the
// buttons asked for with the first as default, "\r\n" line breaks as the Windows texts have them.
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, const std::string& caption,
                                            Buttons buttons, Severity severity,
                                            QWidget* parent = nullptr);

// The answer a finished box gives: a closed box without the pressed button counts as Cancel
// where there is one, otherwise as No or Ok.
Answer answerFor(QMessageBox::StandardButton pressed, Buttons buttons);

class QtMessages : public IMessages {
public:
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer show(const std::string& text, const std::string& caption, Buttons buttons,
                Severity severity) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace platform::qt
