#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// How core code asks the user for files or a folder; paths are UTF-8.
// filter uses the Qt form: "Models (*.c3d *.x);;All files (*)".
class IFileChoice {
public:
    virtual ~IFileChoice() = default;
    virtual std::optional<std::string>
    openFile(const std::string& caption, const std::string& folder, const std::string& filter) = 0;
    virtual std::vector<std::string>
    openFiles(const std::string& caption, const std::string& folder, const std::string& filter) = 0;
    virtual std::optional<std::string>
    saveFile(const std::string& caption, const std::string& folder, const std::string& filter) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& caption,
                                                    const std::string& folder) = 0;
};

} // namespace platform
