#include "WindowFixture.h"

#include "tools/make-sample-install/SampleParts.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

std::unique_ptr<platform::testing::TempDir> YstrenWindowTest::install_;

void YstrenWindowTest::SetUpTestSuite() {
    install_ = std::make_unique<platform::testing::TempDir>();
    sample::writeEffects(install_->path());
    sample::writeSampleModels(install_->path());
}

void YstrenWindowTest::TearDownTestSuite() {
    install_.reset();
}

void YstrenWindowTest::SetUp() {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the 3-D view needs an X display with OpenGL";
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        oldConfigHome_ = old;
    setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    registerInstall(installDir());
}

void YstrenWindowTest::TearDown() {
    window.reset();
    settle();
    if (oldConfigHome_)
        setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void YstrenWindowTest::registerInstall(const std::optional<std::string>& folder) {
    // With no folder the section is written without the key; an empty folder writes the key with
    // nothing after it.
    config.write("tarvik/registry.ini",
                 "[Software\\Tarvik2]\n" + (folder ? "InstallDir=" + *folder + "\n" : ""));
}

std::string YstrenWindowTest::installDir() {
    return install_->str() + "/";
}

std::string YstrenWindowTest::model(const std::string& name) {
    return installDir() + "Models/" + name + "/" + name + ".c3d";
}

TForm1& YstrenWindowTest::makeWindow(const QStringList& arguments) {
    TForm1Services services;
    services.arguments = arguments;
    services.messages = &messages;
    services.files = &files;
    window.reset(); // one window at a time: they share the program's device
    window = std::make_unique<TForm1>(services);
    // Stops the frame timer so that frames do not depend on how long a test takes.
    window->Timer1().stop();
    return *window;
}

TForm1& YstrenWindowTest::start(const QStringList& arguments) {
    TForm1& form = makeWindow(arguments);
    form.ShowAsCommandLineSays();
    settle();
    return form;
}

TForm1& YstrenWindowTest::openModel(const std::string& name) {
    // The switch keeps the window at its design size.
    return start({QString::fromStdString(model(name)), "/fullscreen"});
}

void YstrenWindowTest::settle() {
    // Handling one event may post others, so the queue is worked through several times.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}
