/*
 * Reads a folder's entries from the disk and hands the same read out again while a TFolderReads is
 * open on the thread. Open ones form a stack through outer_, the innermost holding the reads, so
 * they must be closed in reverse order of opening, on the thread that opened them. With none open,
 * one record per thread is refilled at each call.
 */
#include "landscape_checking/core/FolderRead.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace checking {

namespace {

thread_local TFolderReads* openReads = nullptr;

void readInto(const std::string& folder, TFolderRead& out) {
    out.readable = false;
    out.error = 0;
    out.entries.clear();
    // The listings hold indexes into entries, so a refilled record must drop them too.
    out.search = {};
    out.followed = {};
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        out.error = errno;
        return;
    }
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

bool folderUnreadable(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return true;
    closedir(dir);
    // Listed but not entered: "folder/." is reached only through the folder.
    return stat((folder + "/.").c_str(), &info) != 0;
}

void noteUnread(const std::string& folder, const TFolderRead& read, TUnreadFolders* out) {
    // A name that is gone, or no folder, is no folder the listing missed.
    if (!out || read.readable || read.error == ENOENT || read.error == ENOTDIR)
        return;
    (read.error == ENAMETOOLONG ? out->tooDeep : out->unreadable).push_back(folder);
}

const TFolderRead& readFolder(const std::string& folder) {
    if (!openReads) {
        thread_local TFolderRead last;
        readInto(folder, last);
        return last;
    }
    // Map growth leaves references to its values valid. A failed read is kept as well, and not
    // tried again.
    auto [known, added] = openReads->reads_.try_emplace(folder);
    if (added)
        readInto(folder, known->second);
    return known->second;
}

} // namespace checking
