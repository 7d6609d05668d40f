/*
 * Adds a busy state to the progress window. Both starts and the closing step pass through setBusy,
 * which reports only changes, so a second start while running stays silent.
 */
#include "platform/qt/ProgressBarForm.h"

namespace platform::qt {

void TProgressBarForm::setBusy(bool busy) {
    if (running_ == busy)
        return;
    // Set before the call, so a handler that asks Running() gets the new state.
    running_ = busy;
    if (onBusy)
        onBusy(busy);
}

void TProgressBarForm::start(const std::string& caption) {
    setBusy(true);
    QtProgress::start(caption);
}

void TProgressBarForm::end() {
    QtProgress::end();
    setBusy(false);
}

void TProgressBarForm::StartProgress(const std::string& caption) {
    start(caption);
}

void TProgressBarForm::StepProgress(long long position, long long maximum, bool closeAtEnd) {
    step(position, maximum);
    if (closeAtEnd && position >= maximum)
        end();
}

} // namespace platform::qt
