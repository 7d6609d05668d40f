#pragma once

#include "platform/Progress.h"

#include <string>
#include <vector>

namespace platform {

// IProgress for tests: records every call and keeps what a window would show.
class RecordingProgress : public IProgress {
public:
    enum class Call { Start, Text, Step, End };
    struct Event {
        Call call;
        std::string text; // the caption of Start, the text of Text
        long long position = 0, maximum = 0;
    };

    void start(const std::string& caption) override;
    void setText(const std::string& text) override;
    void step(long long position, long long maximum) override;
    void end() override;

    const std::vector<Event>& events() const { return events_; }
    bool active() const { return active_; }
    const std::string& caption() const { return caption_; }
    const std::string& text() const { return text_; }
    int percent() const { return percent_; }
    // The percentages shown by the steps, in order.
    std::vector<int> percents() const;

private:
    std::vector<Event> events_;
    bool active_ = false;
    std::string caption_, text_;
    int percent_ = 0;
};

} // namespace platform
