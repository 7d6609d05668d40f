#pragma once

#include "model_editing/app/window/Form1.h"
#include "platform/RecordingFileChoice.h"
#include "platform/RecordingMessages.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

// A ystren main window over the demo install's models and effect, written once for the suite;
// the registry stand-in under a private XDG_CONFIG_HOME names it. Each test has a folder of
// its own for what it writes.
class YstrenWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // "InstallDir" under \Software\Tarvik2, or the key without the value.
    void registerInstall(const std::optional<std::string>& folder);
    static std::string installDir();
    static std::string model(const std::string& name); // "Lantern" -> its .c3d
    std::string work(const std::string& relative) const { return scratch.str() + "/" + relative; }

    // A window with these arguments, not yet shown.
    TForm1& makeWindow(const QStringList& arguments = {});
    // Shows the window as the program does and lets its command line run; the frame timer is
    // stopped so frames are drawn only when a test asks.
    TForm1& start(const QStringList& arguments = {});
    // The window at its design size, where the view is small and frames are cheap, with the
    // demo model of this name open.
    TForm1& openModel(const std::string& name);
    static void settle();

    platform::testing::TempDir config, scratch;
    platform::RecordingMessages messages;
    platform::RecordingFileChoice files;
    std::unique_ptr<TForm1> window;

private:
    std::optional<std::string> oldConfigHome_;
    static std::unique_ptr<platform::testing::TempDir> install_;
};

// The view's clear colour, (0.5, 0.6, 0.9).
inline bool IsClearColour(QRgb pixel) {
    return std::abs(qRed(pixel) - 128) <= 1 && std::abs(qGreen(pixel) - 153) <= 1 &&
           std::abs(qBlue(pixel) - 230) <= 1;
}
