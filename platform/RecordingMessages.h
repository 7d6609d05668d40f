#pragma once

#include "platform/Messages.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

// IMessages for tests: records every message and answers with the queued answers in order;
// with none queued it answers with the first button (Ok or Yes).
class RecordingMessages : public IMessages {
public:
    struct Shown {
        std::string text, caption;
        Buttons buttons;
        Severity severity;
        Answer answer;
    };

    Answer show(const std::string& text, const std::string& caption, Buttons buttons,
                Severity severity) override;

    void queueAnswer(Answer answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts shown, in order.
    std::vector<std::string> texts() const;
    void clear();

private:
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

} // namespace platform
