#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small file-name and text helpers. Texts are byte strings (ANSI or UTF-8 alike).

// The text up to and including the last "/" or "\"; empty when there is none.
std::string ExtractPathPart(std::string_view FileName);

// Size of the file in bytes, found in any letter case and with either separator; 0 when
// there is no such file or it is not a regular file.
std::int64_t GetFileSize64(const std::string& FileName);

// The N-th field (1-based) of a comma-separated line, trimmed of surrounding blanks and
// control characters. A double quote toggles a quoted state and is never copied; a comma
// inside quotes belongs to the field. Empty when the line has fewer fields.
std::string GetCSVField(std::string_view Line, int N);

// Degrees of a text "DD?MM?SS?hhH" (12 characters) or "DDD?MM?SS?hhH" (13): degrees,
// minutes, seconds and hundredths of a second, each followed by any one separator, and the
// hemisphere letter; negative for "S" and "W". -999 for any other text.
double ParseLatLonText(std::string_view Text);
