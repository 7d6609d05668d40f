#pragma once

#include <string>
#include <string_view>

// Names inside the programs' binary files are Windows-1252 bytes; they are kept as bytes and
// converted only for paths and display.
namespace platform::codepage {

// Every byte maps to one character; the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same number, so the mapping is
// reversible for all 256 bytes.
std::string cp1252ToUtf8(std::string_view bytes);

// The reverse; a character the code page lacks, and each byte of malformed UTF-8, becomes "?".
std::string utf8ToCp1252(std::string_view utf8);

// Whether bytes are well-formed UTF-8 (plain ASCII is).
bool isValidUtf8(std::string_view bytes);

// A name read from a binary file as the programs take it: text that is valid UTF-8 as it is
// (files written on this system), anything else as Windows-1252.
std::string storedNameToUtf8(std::string_view bytes);

// The upper case of a Windows-1252 byte: the code page's letters fold (a-z, the accented
// letters, s and z caron, oe, y diaeresis); every other byte stays.
unsigned char upperCp1252(unsigned char c);
std::string upperCp1252(std::string_view bytes);

// The order of a sorted name list, case respected: symbols before digits before letters,
// letters alphabetically whatever their case, and only where two names differ in nothing but
// case the lower-case letter first ("a" < "A" < "b" < "B"). Negative, zero or positive as a
// sorts before, with or after b.
int compareCp1252(std::string_view a, std::string_view b);

} // namespace platform::codepage
