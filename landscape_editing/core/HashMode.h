#pragma once

#include "platform/Messages.h"

#include <string>

// The command-line hash mode: writes <name>.tha and <name>.fha of the landscape name under
// installDir (ending in a delimiter) with no document, no progress window and no dialog.
// Returns 0 when both lists were written. A missing install folder or landscape, or a file
// that cannot be read or written, is told through messages and gives a non-zero status.
int WriteHashLists(const std::string& installDir, const std::string& landscapeName,
                   platform::IMessages& messages);
