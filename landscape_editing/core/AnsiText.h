#pragma once

#include <string>
#include <string_view>

// Names stored in landscape files are Windows-1252 bytes; these compare them the way the
// original Windows programs did (letters of the code page fold, everything else is exact).

unsigned char AnsiUpper(unsigned char c);
std::string AnsiUpperCase(std::string_view text);
bool AnsiSameText(std::string_view a, std::string_view b);
bool AnsiEndsWithText(std::string_view text, std::string_view suffix);
