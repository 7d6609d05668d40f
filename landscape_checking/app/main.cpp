/*
 * Wires the application together: clock, dialogs and checks are created first and handed by
 * address to the window, which then runs until the event loop ends.
 */
#include "landscape_checking/app/window/Form1.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/Settings.h"
#include "platform/Paths.h"
#include "platform/qt/QtFileChoice.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("pellora3");

    checking::TSystemClock clock;
    platform::qt::QtMessages messages;
    platform::qt::QtFileChoice files;
    checking::TChecks checks;
    checking::TForm1Services services;
    services.settingsPath = checking::TPelloraSettings::defaultPath();
    services.executableDir = platform::paths::executableDir();
    services.clock = &clock;
    services.messages = &messages;
    services.files = &files;
    services.checks = &checks;

    // Declared after the services, the window is destroyed before them, so its pointers stay valid
    // throughout.
    checking::TForm1 window(services);
    messages.setParent(&window);
    files.setParent(&window);
    window.show();
    return app.exec();
}
