#pragma once

#include "platform/Progress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

namespace platform::qt {

// The progress window of long operations: a caption, a text line and a bar in percent. It is
// application-modal while shown, so no command can change the document under the operation,
// and every call processes pending events so the windows repaint and timers tick. Once a
// parent has deleted the window, the calls do nothing.
class QtProgress : public IProgress {
public:
    explicit QtProgress(QWidget* parent = nullptr);
    ~QtProgress() override;

    void start(const std::string& caption) override;
    void setText(const std::string& text) override;
    void step(long long position, long long maximum) override;
    void end() override;
    void pump() override;

    QWidget* window() const { return window_.data(); }
    QString text() const { return window_ ? label_->text() : QString(); }
    int percent() const { return window_ ? bar_->value() : 0; }

protected:
    // The text every start shows until the operation sets its own.
    QString startText_;

private:
    QPointer<QWidget> window_; // owned, unless a parent deleted it first
    QLabel* label_;
    QProgressBar* bar_;
};

} // namespace platform::qt
