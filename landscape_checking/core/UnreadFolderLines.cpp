/*
 * Reports each folder that was unreadable or too deep at most once per call; one in both lists
 * gets only the FolderUnreadable line.
 */
#include "landscape_checking/core/UnreadFolderLines.h"

#include <set>

namespace checking {

void writeUnreadFolders(TReport& report, const TUnreadFolders& unread) {
    std::set<std::string> written;
    for (const auto& folder : unread.unreadable)
        if (written.insert(folder).second)
            report.write(TextId::FolderUnreadable, {folder});
    for (const auto& folder : unread.tooDeep)
        if (written.insert(folder).second)
            report.write(TextId::FolderTooDeep, {folder});
}

} // namespace checking
