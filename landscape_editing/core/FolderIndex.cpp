#include "landscape_editing/core/FolderIndex.h"

#include "platform/Paths.h"
#include "platform/SameText.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <vector>

TFolderIndex::TFolderIndex(const std::string& folder) {
    const std::optional<std::string> found = platform::paths::resolveExisting(folder);
    if (!found || !platform::paths::directoryExists(*found))
        return;
    folder_ = platform::paths::includeTrailingPathDelimiter(*found);
    // Every entry but folders. The entry type from the listing spares a status call per name:
    // only links and entries of unknown type are asked what they are.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder_.c_str()), &::closedir);
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (entry->d_type == DT_DIR)
            continue;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            std::error_code ec;
            if (std::filesystem::is_directory(folder_ + name, ec))
                continue;
        }
        names.push_back(name);
    }
    // Sorted, so that of two names differing in letter case the same one is found every time.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        Add(n);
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
