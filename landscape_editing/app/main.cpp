/*
 * Starts either a hash job without a window or the main window, depending on whether the first
 * argument is -hash. Both routes pass their message sinks in from here, and both return the job's
 * or window's result as the process exit status.
 */
#include "landscape_editing/app/window/Form1.h"
#include "landscape_editing/core/HashMode.h"
#include "landscape_editing/core/KorvelInstall.h"
#include "platform/Paths.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>
#include <cstring>
#include <iostream>

namespace {
// Messages of the window-less -hash run: written to stderr, answered with OK.
class StderrMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string& text, const std::string& caption, platform::Buttons,
                          platform::Severity) override {
        // A carriage return would send a terminal back to the start of the line, so "\r\n" is
        // written as a space and a newline.
        std::string line = text;
        for (char& c : line)
            if (c == '\r')
                c = ' ';
        std::cerr << caption << ": " << line << '\n';
        return platform::Answer::Ok;
    }
};

// The -hash job opens no window, so it runs where there is no display.
int RunHashJob(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Korvel");
    // Must follow the application object, whose constructor on Unix adopts the user's locale,
    // where the decimal separator may be a comma.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QCoreApplication::arguments();
    const std::string name = arguments.size() > 2 ? arguments[2].toStdString() : "";
    StderrMessages messages;
    return RunHashMode(FindKorvelInstall(), name, KorvelCaption(), messages);
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "-hash") == 0)
        return RunHashJob(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Korvel");

    // Declared before the window, which is given pointers to them, so they are destroyed after it.
    platform::qt::QtMessages messages;
    StderrMessages hashMessages;
    TForm1Services services;
    services.arguments = QApplication::arguments().mid(1);
    services.settingsPath = TKorvelSettings::DefaultFileName();
    services.executableDir = platform::paths::executableDir();
    services.messages = &messages;
    services.hashMessages = &hashMessages;

    TForm1 window(services);
    messages.setParent(&window);
    window.showMaximized();
    const int status = app.exec();
    // A nonzero code from the window wins over the event loop's status.
    return window.ExitCode() != 0 ? window.ExitCode() : status;
}
