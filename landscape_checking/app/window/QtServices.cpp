/*
 * Carries out the message and file-choice interfaces with Qt's own dialogs. Each call converts its
 * strings to QString, opens a dialog over the parent widget, waits for the user and converts the
 * result back. A cancelled choice is a normal result: no value for a single path, an empty list
 * for several.
 */
#include "landscape_checking/app/window/QtServices.h"

#include <QFileDialog>
#include <QMessageBox>

namespace checking {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Qt's dialogs return an empty string on cancel. Turning it into nullopt here keeps callers from
// taking it for a path.
std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace

// Translates the buttons and severity into Qt's values, and the pressed button back into an
// Answer.
platform::Answer TQtMessages::show(const std::string& text, const std::string& caption,
                                   platform::Buttons buttons, platform::Severity severity) {
    using B = QMessageBox::StandardButton;
    // This value, like the icon's below, stands if the argument matches none of the cases.
    QMessageBox::StandardButtons set = B::Ok;
    switch (buttons) {
    case platform::Buttons::Ok:
        set = B::Ok;
        break;
    case platform::Buttons::OkCancel:
        set = B::Ok | B::Cancel;
        break;
    case platform::Buttons::YesNo:
        set = B::Yes | B::No;
        break;
    case platform::Buttons::YesNoCancel:
        set = B::Yes | B::No | B::Cancel;
        break;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (severity) {
    case platform::Severity::Information:
        icon = QMessageBox::Information;
        break;
    case platform::Severity::Warning:
        icon = QMessageBox::Warning;
        break;
    case platform::Severity::Error:
        icon = QMessageBox::Critical;
        break;
    case platform::Severity::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    // Qt takes the title before the text, the reverse of this method's own parameters.
    QMessageBox box(icon, q(caption), q(text), set, parent_);
    // exec blocks the caller but runs an event loop, so timers and other events still arrive while
    // the box is open.
    switch (box.exec()) {
    case B::Yes:
        return platform::Answer::Yes;
    case B::No:
        return platform::Answer::No;
    case B::Cancel:
        return platform::Answer::Cancel;
    // Ok comes through here. A box with a single button returns that button on Escape too, so an
    // Ok box gives Ok however it is closed.
    default:
        return platform::Answer::Ok;
    }
}

std::optional<std::string> TQtFileChoice::openFile(const std::string& caption,
                                                   const std::string& folder,
                                                   const std::string& filter) {
    return chosen(QFileDialog::getOpenFileName(parent_, q(caption), q(folder), q(filter)));
}

// Needs no optional: cancelling leaves the loop nothing to copy and the list empty.
std::vector<std::string> TQtFileChoice::openFiles(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter) {
    std::vector<std::string> out;
    for (const QString& path :
         QFileDialog::getOpenFileNames(parent_, q(caption), q(folder), q(filter)))
        out.push_back(path.toStdString());
    return out;
}

std::optional<std::string> TQtFileChoice::saveFile(const std::string& caption,
                                                   const std::string& folder,
                                                   const std::string& filter) {
    // The dialog only supplies a name and creates no file. By default it asks for confirmation
    // itself when the chosen file exists.
    return chosen(QFileDialog::getSaveFileName(parent_, q(caption), q(folder), q(filter)));
}

std::optional<std::string> TQtFileChoice::chooseFolder(const std::string& caption,
                                                       const std::string& folder) {
    return chosen(QFileDialog::getExistingDirectory(parent_, q(caption), q(folder)));
}

} // namespace checking
