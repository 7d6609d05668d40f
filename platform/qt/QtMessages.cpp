/*
 * Translates between the program's message types and QMessageBox in both directions. show builds
 * the box, runs it until it is closed and maps the pressed button back to an Answer. Building and
 * mapping are separate functions, so either can be used without running a box.
 */
#include "platform/qt/QtMessages.h"

namespace platform::qt {

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about an enumerator left out.
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(Severity severity) {
    switch (severity) {
    case Severity::Information:
        return QMessageBox::Information;
    case Severity::Warning:
        return QMessageBox::Warning;
    case Severity::Error:
        return QMessageBox::Critical;
    case Severity::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, const std::string& caption,
                                            Buttons buttons, Severity severity, QWidget* parent) {
    QString body = QString::fromStdString(text);
    // Qt breaks lines at a plain "\n", so the carriage returns are dropped from the body before it
    // is shown.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto box = std::make_unique<QMessageBox>(icon(severity), QString::fromStdString(caption), body,
                                             standardButtons(buttons), parent);
    // The default format guesses, and would take a text that looks like HTML for markup; plain
    // text shows a "<" in a file name or message as it is.
    box->setTextFormat(Qt::PlainText);
    // The default must be a button the box has: Ok for the two sets that contain it, Yes for the
    // other two.
    const bool ok = buttons == Buttons::Ok || buttons == Buttons::OkCancel;
    box->setDefaultButton(ok ? QMessageBox::Ok : QMessageBox::Yes);
    return box;
}

Answer answerFor(QMessageBox::StandardButton pressed, Buttons buttons) {
    switch (pressed) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Any other value, such as NoButton, goes on to the second switch, where the button set
    // decides: YesNo gives No, YesNoCancel gives Cancel.
    default:
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

Answer QtMessages::show(const std::string& text, const std::string& caption, Buttons buttons,
                        Severity severity) {
    const auto box = makeMessageBox(text, caption, buttons, severity, parent_.data());
    // Blocks in a nested event loop, so timers and other events still run while the box is open.
    const int result = box->exec();
    return answerFor(QMessageBox::StandardButton(result), buttons);
}

} // namespace platform::qt
