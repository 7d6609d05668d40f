#pragma once

#include "platform/FileChoice.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

// IFileChoice for tests: records every request and answers with the queued answers in order.
// An answer is a list of paths; an empty list, or no answer queued, is a cancelled dialog.
// openFile, saveFile and chooseFolder take the first path of their answer.
class RecordingFileChoice : public IFileChoice {
public:
    enum class Kind { OpenFile, OpenFiles, SaveFile, ChooseFolder };
    struct Request {
        Kind kind;
        std::string caption, folder, filter;
    };

    std::optional<std::string> openFile(const std::string& caption, const std::string& folder,
                                        const std::string& filter) override;
    std::vector<std::string> openFiles(const std::string& caption, const std::string& folder,
                                       const std::string& filter) override;
    std::optional<std::string> saveFile(const std::string& caption, const std::string& folder,
                                        const std::string& filter) override;
    std::optional<std::string> chooseFolder(const std::string& caption,
                                            const std::string& folder) override;

    void queueAnswer(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }
    void queueAnswer(const std::string& path) { answers_.push_back({path}); }
    void queueCancel() { answers_.push_back({}); }
    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<std::string> next(Kind kind, const std::string& caption, const std::string& folder,
                                  const std::string& filter);
    std::optional<std::string> first(std::vector<std::string> paths);

    std::deque<std::vector<std::string>> answers_;
    std::vector<Request> requests_;
};

} // namespace platform
