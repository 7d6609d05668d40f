#pragma once

#include <string>
#include <string_view>

// Names stored in the programs' files are Windows-1252 bytes; these compare them the way the
// original Windows programs did (letters of the code page fold, everything else is exact).

unsigned char AnsiUpper(unsigned char c);
std::string AnsiUpperCase(std::string_view text);
bool AnsiSameText(std::string_view a, std::string_view b);
bool AnsiEndsWithText(std::string_view text, std::string_view suffix);

// The locale order of names with case respected, as a sorted name list shows them: symbols
// before digits before letters, letters alphabetically whatever their case, and only where
// two names differ in nothing but case the lower-case letter first ("a" < "A" < "b" < "B").
// Negative, zero or positive as a sorts before, with or after b.
int AnsiCompareStr(std::string_view a, std::string_view b);
