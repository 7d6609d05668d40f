/*
 * Starts the model editor: it builds the Qt services, hands the window the arguments without the
 * program name, and enters the event loop unless start-up failed.
 */
#include "model_editing/app/window/Form1.h"
#include "platform/qt/QtFileChoice.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dalvenn");

    platform::qt::QtMessages messages;
    // The save dialogs replace a chosen file without asking, as the program always did.
    platform::qt::QtFileChoice files(nullptr, QFileDialog::DontConfirmOverwrite);
    TForm1Services services;
    services.arguments = QApplication::arguments().mid(1);
    services.messages = &messages;
    services.files = &files;

    TForm1 window(services);
    if (window.StartFailed())
        return 1;
    // The services had to exist before the window, so it becomes their parent only now.
    messages.setParent(&window);
    files.setParent(&window);
    window.ShowAsCommandLineSays();
    return app.exec();
}
