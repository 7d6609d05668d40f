#pragma once

#include "platform/qt/QtProgress.h"

#include <functional>

namespace platform::qt {

// The progress window as the editors drive it: a start with the caption and the text
// "Progress", text updates, and steps that can close the window at the end. onBusy hears
// true when an operation starts and false when its window closes, so a main window can keep
// its commands off while the operation runs.
class TProgressBarForm : public QtProgress {
public:
    // Every operation's window reads "Progress" until it says more, whichever start it used.
    explicit TProgressBarForm(QWidget* parent = nullptr) : QtProgress(parent) {
        startText_ = "Progress";
    }

    void StartProgress(const std::string& caption);
    void SetProgressText(const std::string& text) { setText(text); }
    // A maximum of 0 or below shows 100 %.
    void StepProgress(long long position, long long maximum, bool closeAtEnd);

    void start(const std::string& caption) override;
    void end() override;

    bool Running() const { return running_; }
    std::function<void(bool)> onBusy;

private:
    void setBusy(bool busy);
    bool running_ = false;
};

} // namespace platform::qt
