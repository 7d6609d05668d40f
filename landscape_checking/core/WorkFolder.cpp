#include "landscape_checking/core/WorkFolder.h"

#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/SmallRoutines.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace checking {

std::string temporaryRoot() {
    for (const char* name : {"TEMP", "TMP"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return QDir::tempPath().toStdString();
}

TWorkFolder::TWorkFolder() {
    static std::atomic<std::uint64_t> made{0};
    serial_ = ++made;
    std::string pattern = joinPath(temporaryRoot(), "pellora-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        error_ = pattern + ": " + std::strerror(errno);
        return;
    }
    path_ = std::string(buffer.data()) + "/";
}

TWorkFolder::~TWorkFolder() {
    if (!path_.empty())
        QDir(QString::fromStdString(path_)).removeRecursively();
}

std::optional<std::string> TWorkFolder::copyIn(const std::string& source,
                                               const std::string& name) const {
    if (path_.empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    const std::string target = path_ + name;
    if (!CopyFileByStream(source, target))
        return std::nullopt;
    return target;
}

std::optional<std::vector<std::uint8_t>> TWorkFolder::snapshot(const std::string& source) const {
    if (path_.empty() || source.empty())
        return std::nullopt;
    return ReadWholeFile(source);
}

} // namespace checking
