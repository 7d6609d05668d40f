#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The one QApplication of the suite. The 3-D view needs OpenGL, which the default test
// platform (offscreen) lacks: the X display is used when there is one.
class WindowAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Without a display the suite still starts, and its tests skip.
        qputenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[28] = "model_editing_window_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new WindowAppEnvironment);

} // namespace
