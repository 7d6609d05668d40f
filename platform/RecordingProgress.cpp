/*
 * Logs each progress call as an event and updates the current caption, text, percentage and active
 * flag, so a test can look at the latest state or at the whole sequence.
 */
#include "platform/RecordingProgress.h"

namespace platform {

void RecordingProgress::start(const std::string& caption) {
    events_.push_back({Call::Start, caption});
    active_ = true;
    caption_ = caption;
    // Only the displayed state starts afresh; events_ keeps the calls of earlier runs.
    text_.clear();
    percent_ = 0;
}

void RecordingProgress::setText(const std::string& text) {
    events_.push_back({Call::Text, text});
    text_ = text;
}

void RecordingProgress::step(long long position, long long maximum) {
    events_.push_back({Call::Step, {}, position, maximum});
    percent_ = progressPercent(position, maximum);
}

void RecordingProgress::end() {
    events_.push_back({Call::End, {}});
    active_ = false;
}

// Works the percentages out again from the logged positions, so it covers the steps of every run.
std::vector<int> RecordingProgress::percents() const {
    std::vector<int> r;
    for (const auto& e : events_)
        if (e.call == Call::Step)
            r.push_back(progressPercent(e.position, e.maximum));
    return r;
}

} // namespace platform
