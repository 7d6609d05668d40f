#pragma once

#include <QApplication>

#include <cstdlib>

// One QApplication per test process. Widgets drawn with OpenGL need a real window system, so
// the X display is used when there is one (the default test platform, offscreen, has no
// OpenGL widgets).
inline void EnsureGlApplication() {
    static int argc = 1;
    static char name[] = "model_editing_gl_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    new QApplication(argc, argv);
}
