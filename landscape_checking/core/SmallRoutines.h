#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checking {

// The count characters of s from the 1-based start; empty when start is outside s.
std::string SafeCopy(std::string_view s, int start, int count);

// Two upper-case hexadecimal digits, high digit first.
std::string ByteToHex(std::uint8_t b);

// Value of a hexadecimal text, "$" prefix optional; throws std::invalid_argument with
// "\"<text>\" is an invalid integer" for anything else (the empty text included).
std::int32_t HexToInt(std::string_view h);

// Each pair of hexadecimal digits becomes the byte of that code; an odd last digit is ignored.
std::string HexToText(std::string_view h);

// The whole regular file at path, read once; nothing when it is missing, unreadable or not a
// regular file (a pipe or device is never waited on).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Reads the whole regular file source and writes it to target. On any failure the result is
// false and no file is left at target, so a caller never reads an earlier copy by mistake.
bool CopyFileByStream(const std::string& source, const std::string& target);

// "t" followed by three digits and at least one more character (t0102.dds).
bool LooksLikeTileName(std::string_view name);

// The part after the last "/" or "\"; the whole path when it holds neither.
std::string ExtractNameAfterSlash(std::string_view path);

} // namespace checking
