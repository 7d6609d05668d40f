#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace platform::testing {

// The one QApplication of a widget test executable: made before the first test and destroyed
// after the last, while Qt's own globals still exist (QtApp.cpp).
inline QApplication& qtApp() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Calls act with the modal widget as soon as one is shown (from inside its event loop).
inline void whenModalShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(&qtApp());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

} // namespace platform::testing
