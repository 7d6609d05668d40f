// Without OpenGL (Qt's offscreen platform, or a display without GL) the view cannot be made:
// the program runs on with a note in its place and every command that draws nothing works.
// Each case runs in a process of its own with the platform a user would have, so a crash
// fails the test instead of ending the suite.
#include "model_editing/app/window/Form1.h"
#include "model_editing/app/window/ObjectGridWidget.h"
#include "model_editing/core/ObjectGrid.h"
#include "platform/Process.h"
#include "platform/RecordingFileChoice.h"
#include "platform/RecordingMessages.h"
#include "platform/tests/TempDir.h"
#include "tools/make-sample-install/SampleParts.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

constexpr const char* kChildFolder = "YSTREN_NO_GL_CHILD_FOLDER";
constexpr const char* kChildModel = "YSTREN_NO_GL_CHILD_MODEL";

// Sets variables (or unsets those given no value) for the life of the object.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            old_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : old_)
            set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> old_;
};

// The demo install with the glider, and the registry stand-in naming it.
struct GliderInstall {
    GliderInstall() {
        sample::writeEffects(install.path());
        sample::writeSampleModels(install.path());
        config.write("tarvik/registry.ini",
                     "[Software\\Tarvik2]\nInstallDir=" + install.str() + "/\n");
    }
    std::string glider() const { return install.str() + "/Models/Kestrel/Kestrel.c3d"; }
    // A user's environment on the offscreen platform: no display to find GL on.
    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"XDG_CONFIG_HOME", config.str()}};
    }
    TempDir install, config;
};

// The program itself: it starts on the glider and runs until it is stopped.
TEST(NoOpenGL, YstrenRunsOnTheGliderUntilStopped) {
    const std::string ystren = TARVIK_BINARY_DIR "/bin/ystren";
    if (!fs::exists(ystren))
        GTEST_SKIP() << "the sanitizer tree builds the suites, not the programs";
    const GliderInstall sample;
    const ScopedEnvironment environment(sample.environment());
    const auto run = platform::process::runAndWait("timeout", {"2", ystren, sample.glider()});
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 124) << "ended by itself (-1: by a signal) before it was stopped";
}

// The window as the program builds it, in a child process on the offscreen platform: the
// glider loads, a grid edit is taken, Save to OBJ and the batch conversion write their files
// through the menu commands, and the window closes.
TEST(NoOpenGL, WindowEditsAndSavesTheGliderAndCloses) {
    const GliderInstall sample;
    const TempDir out;
    auto variables = sample.environment();
    variables[kChildFolder] = out.str();
    variables[kChildModel] = sample.glider();
    const ScopedEnvironment environment(variables);
    const auto run =
        platform::process::runAndWait("/proc/self/exe", {"--gtest_filter=NoOpenGLChild.*"});
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << "-1: a signal ended it";

    const std::string obj = out.read("Kestrel.obj"), mtl = out.read("Kestrel.mtl");
    EXPECT_NE(obj.find("\r\no Fuselage\r\n"), std::string::npos);
    EXPECT_NE(mtl.find("newmtl Fuselage\r\nNs 30.0000011920929\r\nd 0.5\r\n"), std::string::npos)
        << mtl;
    EXPECT_TRUE(fs::exists(sample.install.path() / "Models/Kestrel/Kestrel.OBJ"));
}

// Runs only as the child of the test above.
TEST(NoOpenGLChild, EditSaveConvertClose) {
    const char* folder = std::getenv(kChildFolder);
    const char* model = std::getenv(kChildModel);
    if (!folder || !model)
        GTEST_SKIP() << "the child process of NoOpenGL.WindowEditsAndSavesTheGliderAndCloses";
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    platform::RecordingMessages messages;
    platform::RecordingFileChoice files;
    TForm1Services services;
    services.arguments = {model, "/fullscreen"};
    services.messages = &messages;
    services.files = &files;
    TForm1 window(services);
    ASSERT_FALSE(window.StartFailed());
    window.ShowAsCommandLineSays();
    QTest::qWait(300); // paints and flushes the window; the frame timer runs

    EXPECT_EQ(window.View(), nullptr);
    ASSERT_NE(window.NoView(), nullptr);
    EXPECT_TRUE(window.NoView()->isVisible());
    EXPECT_EQ(window.NoView()->text(), "No OpenGL 3.3 context: the model cannot be drawn.");
    ASSERT_NE(window.Plane(), nullptr);
    ASSERT_TRUE(window.GridShown());

    window.ObjectGrid()->item(0, GridAlpha)->setText("0.5");
    EXPECT_EQ(window.Plane()->Model->Objects[0].Material.Color.A, 0.5f);
    files.queueAnswer(std::string(folder) + "/Kestrel.obj");
    window.MenuItem("Save to OBJ")->trigger();
    files.queueAnswer(std::vector<std::string>{model});
    window.MenuItem("Batch convert C3D to OBJ")->trigger();
    QTest::qWait(100);
    window.MenuItem("Exit")->trigger();
    QTest::qWait(50);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
}

} // namespace
