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

} // namespace platform
