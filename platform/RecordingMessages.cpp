/*
 * Answers each message at once, from a queue of prepared answers or with a default when the queue
 * is empty, and logs the message together with the answer given.
 */
#include "platform/RecordingMessages.h"

namespace platform {

Answer RecordingMessages::show(const std::string& text, const std::string& caption, Buttons buttons,
                               Severity severity) {
    Answer answer =
        buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    // A queued answer replaces the default and is used up by one message.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    shown_.push_back({text, caption, buttons, severity, answer});
    return answer;
}

std::vector<std::string> RecordingMessages::texts() const {
    std::vector<std::string> r;
    for (const auto& s : shown_)
        r.push_back(s.text);
    return r;
}

void RecordingMessages::clear() {
    answers_.clear();
    shown_.clear();
}

} // namespace platform
