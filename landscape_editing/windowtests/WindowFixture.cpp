/*
 * Runs a landscape editor window inside temporary folders and puts the process back afterwards.
 * SetUp saves the current folder and XDG_CONFIG_HOME, then redirects the variable; TearDown
 * restores both. In between, openSample writes the demo files, registers their folder and only
 * then starts the window, whose messages, file choices and program starts the fixture records.
 */
#include "WindowFixture.h"

#include "tools/make-sample-install/SampleParts.h"

#include <QApplication>

#include <cstdlib>

void KorvelWindowTest::SetUpTestSuite() {
    QApplication::setQuitOnLastWindowClosed(false);
}

void KorvelWindowTest::SetUp() {
    oldCurrent_ = std::filesystem::current_path();
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        oldConfigHome_ = old;
    setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
}

void KorvelWindowTest::TearDown() {
    // The window goes first, while the recorders it was given pointers to and the redirected
    // environment are still in place.
    window.reset();
    settle();
    std::filesystem::current_path(oldCurrent_);
    // An empty optional means the variable was unset, which differs from being set to an empty
    // string.
    if (oldConfigHome_)
        setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void KorvelWindowTest::registerInstall(const std::string& folder) {
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=" + folder + "\n");
}

void KorvelWindowTest::writeSimulator() {
    sample::writeBaseInstall(install.path());
}

void KorvelWindowTest::writeSample() {
    sample::writeBaseInstall(install.path());
    sample::writeSampleLandscape(install.path());
}

TForm1& KorvelWindowTest::makeWindow(const QStringList& arguments) {
    TForm1Services services;
    services.arguments = arguments;
    services.settingsPath = settingsPath();
    services.executableDir = bin.str() + "/";
    services.messages = &messages;
    services.hashMessages = &hashMessages;
    services.fileChoice = &files;
    services.startProgram = [this](const std::string& program,
                                   const std::vector<std::string>& arguments) {
        started.push_back({program, arguments});
        return true;
    };
    window = std::make_unique<TForm1>(services);
    return *window;
}

TForm1& KorvelWindowTest::start(const QStringList& arguments) {
    TForm1& form = makeWindow(arguments);
    form.show();
    settle();
    return form;
}

void KorvelWindowTest::settle() {
    // Handling one round of events may queue more, such as a deferred start-up that asks for a
    // close.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

TForm1& KorvelWindowTest::openSample() {
    writeSample();
    registerInstall(installDir());
    TForm1& form = start();
    form.ComboBox3Change("Sample");
    EXPECT_TRUE(form.LandscapeOpen());
    return form;
}

QAction* MenuItemCalled(QMenu* menu, const std::string& caption) {
    for (QAction* action : menu->actions())
        if (action->text().toStdString() == caption)
            return action;
    // ADD_FAILURE does not leave the test, so the caller still receives null.
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
}
