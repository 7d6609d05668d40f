#include "landscape_editing/core/FolderIndex.h"

#include "platform/Paths.h"
#include "platform/SameText.h"

#include <QDir>

TFolderIndex::TFolderIndex(const std::string& folder) {
    const std::optional<std::string> found = platform::paths::resolveExisting(folder);
    if (!found || !platform::paths::directoryExists(*found))
        return;
    folder_ = platform::paths::includeTrailingPathDelimiter(*found);
    const QStringList names =
        QDir(QString::fromStdString(folder_)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        Add(n.toStdString());
}

std::string TFolderIndex::Find(const std::string& name) const {
    if (folder_.empty())
        return {};
    if (exact_.count(name))
        return folder_ + name;
    const auto it = files_.find(platform::lowerAscii(name));
    return it == files_.end() ? std::string() : folder_ + it->second;
}

std::string TFolderIndex::FindFirst(std::initializer_list<std::string> names) const {
    for (const std::string& n : names)
        if (std::string path = Find(n); !path.empty())
            return path;
    return {};
}

void TFolderIndex::Add(const std::string& name) {
    if (folder_.empty())
        return;
    exact_.insert(name);
    files_.try_emplace(platform::lowerAscii(name), name);
}
