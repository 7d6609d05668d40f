/*
 * Drives a small window with a label and a percent bar during work on the GUI thread. Each call
 * changes the widgets first and then runs the event loop briefly, since nothing would repaint
 * until the work returned. Those events can delete the window, so every call checks it first and
 * touches no widget after processing.
 */
#include "platform/qt/QtProgress.h"

#include <QApplication>
#include <QVBoxLayout>

namespace platform::qt {

namespace {
void processPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace

// Label and bar are children of the window and die with it, so checking window_ covers all three
// pointers.
QtProgress::QtProgress(QWidget* parent)
    : window_(new QWidget(parent, Qt::Dialog | Qt::WindowTitleHint)),
      label_(new QLabel(window_.data())), bar_(new QProgressBar(window_.data())) {
    window_->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(window_.data());
    layout->addWidget(label_);
    layout->addWidget(bar_);
    bar_->setRange(0, 100);
    window_->resize(360, window_->sizeHint().height());
}

QtProgress::~QtProgress() {
    // Null if a parent has already deleted the window, and deleting null does nothing.
    delete window_.data();
}

void QtProgress::start(const std::string& caption) {
    if (!window_)
        return;
    window_->setWindowTitle(QString::fromStdString(caption));
    // Text and bar are reset before show, so the window never appears with the values of the
    // previous operation.
    label_->setText(startText_);
    bar_->setValue(0);
    window_->show();
    window_->raise();
    processPending();
}

void QtProgress::setText(const std::string& text) {
    if (!window_)
        return;
    label_->setText(QString::fromStdString(text));
    processPending();
}

void QtProgress::step(long long position, long long maximum) {
    if (!window_)
        return;
    bar_->setValue(progressPercent(position, maximum));
    processPending();
}

void QtProgress::pump() {
    if (window_)
        processPending();
}

void QtProgress::end() {
    if (!window_)
        return;
    window_->hide();
    processPending();
}

} // namespace platform::qt
