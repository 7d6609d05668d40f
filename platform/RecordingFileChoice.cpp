/*
 * Answers file choices from a prepared queue: each call records its request in requests_ and uses
 * up the front entry of answers_. The four choosers share both, so answers are handed out in call
 * order, whatever the kind of request.
 */
#include "platform/RecordingFileChoice.h"

namespace platform {

std::vector<std::string> RecordingFileChoice::next(Kind kind, const std::string& caption,
                                                   const std::string& folder,
                                                   const std::string& filter) {
    // Recorded before the queue is checked, so a request without an answer is kept too.
    requests_.push_back({kind, caption, folder, filter});
    // The empty list becomes nullopt in first.
    if (answers_.empty())
        return {};
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::string> RecordingFileChoice::first(std::vector<std::string> paths) {
    if (paths.empty())
        return std::nullopt;
    // Further paths are dropped: a single choice uses up a whole queued answer, even one with
    // several paths.
    return std::move(paths.front());
}

std::optional<std::string> RecordingFileChoice::openFile(const std::string& caption,
                                                         const std::string& folder,
                                                         const std::string& filter) {
    return first(next(Kind::OpenFile, caption, folder, filter));
}

std::vector<std::string> RecordingFileChoice::openFiles(const std::string& caption,
                                                        const std::string& folder,
                                                        const std::string& filter) {
    return next(Kind::OpenFiles, caption, folder, filter);
}

std::optional<std::string> RecordingFileChoice::saveFile(const std::string& caption,
                                                         const std::string& folder,
                                                         const std::string& filter) {
    return first(next(Kind::SaveFile, caption, folder, filter));
}

std::optional<std::string> RecordingFileChoice::chooseFolder(const std::string& caption,
                                                             const std::string& folder) {
    // A folder choice has no filter, so an empty one is recorded.
    return first(next(Kind::ChooseFolder, caption, folder, {}));
}

} // namespace platform
