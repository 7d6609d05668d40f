#pragma once

#include "landscape_editing/app/window/Form1.h"
#include "platform/RecordingFileChoice.h"
#include "platform/RecordingMessages.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A korvel main window over a private installation: the registry stand-in under its own
// XDG_CONFIG_HOME, the install folder and the executable's folder (bin/, with Settings.ini) all
// in temporary folders. The current folder is restored after each test.
class KorvelWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // "InstallDir" under \Software\Tarvik3 names folder.
    void registerInstall(const std::string& folder);
    // The marker file "Tarvik.exe" and an empty Landscapes/ under the install folder.
    void writeSimulator();
    // The demo landscape "Sample" (30 placed objects, two airports, calibration points).
    void writeSample();

    std::string installDir() const { return install.str() + "/"; }
    std::string landscapeDir(const std::string& name) const {
        return installDir() + "Landscapes/" + name + "/";
    }
    std::string settingsPath() const { return bin.str() + "/Settings.ini"; }

    // A window with these arguments, not yet shown.
    TForm1& makeWindow(const QStringList& arguments = {});
    // Shows the window and lets its start-up run, and the close it may ask for.
    TForm1& start(const QStringList& arguments = {});
    static void settle();
    // The demo landscape written, registered and opened in a started window.
    TForm1& openSample();

    platform::testing::TempDir config, install, bin;
    // The window's message boxes, recorded; onShow hears each one as it opens.
    class WindowMessages : public platform::RecordingMessages {
    public:
        std::function<void(const std::string& text)> onShow;
        platform::Answer show(const std::string& text, const std::string& caption,
                              platform::Buttons buttons, platform::Severity severity) override {
            if (onShow)
                onShow(text);
            return RecordingMessages::show(text, caption, buttons, severity);
        }
    };
    WindowMessages messages;
    platform::RecordingMessages hashMessages;
    platform::RecordingFileChoice files; // the window's file dialogs
    // Programs the window asked to start (ystren), recorded instead of run.
    struct StartedProgram {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<StartedProgram> started;
    std::unique_ptr<TForm1> window;

private:
    std::filesystem::path oldCurrent_;
    std::optional<std::string> oldConfigHome_;
};

// The item of menu with that caption; a test failure when there is none.
QAction* MenuItemCalled(QMenu* menu, const std::string& caption);
