#pragma once

#include <QGuiApplication>

namespace fixture {

// Text drawing needs the font database of a GUI application; the suite makes one on first use
// and keeps it for the life of the process.
inline void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "landscape_editing_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app =
        QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace fixture
