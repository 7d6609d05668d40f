#pragma once

#include "landscape_editing/core/FileBytes.h"

#include <string>
#include <string_view>
#include <vector>

// The lines of a text file as a string list reads them: CR LF, LF or CR end a line, and a
// final line break adds no empty line. The bytes are kept (Windows-1252 stays as it is).
std::vector<std::string> SplitLines(const TBytes& bytes);
// The same lines as views into text.
std::vector<std::string_view> SplitLineViews(std::string_view text);
