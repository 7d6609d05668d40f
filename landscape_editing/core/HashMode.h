#pragma once

#include "landscape_editing/core/KorvelInstall.h"
#include "platform/Messages.h"

#include <string>

// The command-line hash mode: writes <name>.tha and <name>.fha of the landscape name under
// installDir (ending in a delimiter) with no document, no progress window and no dialog.
// Returns 0 when both lists were written. A missing install folder or landscape, or a file
// that cannot be read or written, is told through messages and gives a non-zero status.
int WriteHashLists(const std::string& installDir, const std::string& landscapeName,
                   platform::IMessages& messages);

// The whole -hash job of korvel, window or not: a simulator missing from the install found at
// start is reported under caption (and gives status 1), then the lists of landscapeName are
// written all the same when the install folder exists; without one the job ends there. Returns
// the exit status.
int RunHashMode(const TKorvelInstall& install, const std::string& landscapeName,
                const std::string& caption, platform::IMessages& messages);
