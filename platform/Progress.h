#pragma once

#include <string>

namespace platform {

// A long operation's progress: start with a caption, set a text, step, end.
// The Qt implementation processes pending events on every call.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void start(const std::string& caption) = 0;
    virtual void setText(const std::string& text) = 0;
    // position out of maximum; a maximum of 0 or below shows 100 %.
    virtual void step(long long position, long long maximum) = 0;
    virtual void end() = 0;
    // Keeps the windows responsive while the operation waits for something else (an outside
    // program); shows nothing new.
    virtual void pump() {}
};

// Percentage shown for position out of maximum, rounded with halves to even, clamped to 0..100.
int progressPercent(long long position, long long maximum);

// Hands a loop's steps on to a progress only when the percentage has gone up by at least
// `every` since the last one handed on, and always the first and the last (position at
// maximum): a loop of thousands of items keeps its windows repainting without a repaint and an
// event pump an item.
class PacedProgress {
public:
    explicit PacedProgress(IProgress& progress, int every = 1)
        : progress_(progress), every_(every) {}
    void step(long long position, long long maximum);

private:
    IProgress& progress_;
    int every_;
    int shown_ = -1; // the percentage of the last step handed on
};

} // namespace platform
