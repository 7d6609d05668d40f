#pragma once

#include "landscape_checking/core/FolderRead.h"
#include "landscape_checking/core/Report.h"

namespace checking {

// A line for each folder a listing could not read, each folder named once: the counts that
// follow leave out whatever those folders hold.
void writeUnreadFolders(TReport& report, const TUnreadFolders& unread);

} // namespace checking
