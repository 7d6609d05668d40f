#include "landscape_checking/core/FolderRead.h"

#include <dirent.h>

namespace checking {

namespace {

thread_local TFolderReads* openReads = nullptr;

void readInto(const std::string& folder, TFolderRead& out) {
    out.readable = false;
    out.entries.clear();
    out.search = {};
    out.followed = {};
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    out.readable = true;
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name != "." && name != "..")
            out.entries.push_back({std::string(name), d->d_type});
    }
    closedir(dir);
}

} // namespace

TFolderReads::TFolderReads() : outer_(openReads) {
    openReads = this;
}

TFolderReads::~TFolderReads() {
    openReads = outer_;
}

const TFolderRead& readFolder(const std::string& folder) {
    if (!openReads) {
        thread_local TFolderRead last;
        readInto(folder, last);
        return last;
    }
    auto [known, added] = openReads->reads_.try_emplace(folder);
    if (added)
        readInto(folder, known->second);
    return known->second;
}

} // namespace checking
