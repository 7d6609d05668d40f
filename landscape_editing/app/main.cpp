#include "landscape_editing/app/window/Form1.h"
#include "platform/Paths.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

#include <iostream>

namespace {
// Messages of the window-less -hash run: written to stderr, answered with OK.
class StderrMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string& text, const std::string& caption, platform::Buttons,
                          platform::Severity) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\r')
                c = ' ';
        std::cerr << caption << ": " << line << '\n';
        return platform::Answer::Ok;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Korvel");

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
    return window.ExitCode() != 0 ? window.ExitCode() : status;
}
