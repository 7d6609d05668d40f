#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Paths as the programs build them: files written on Windows name each other with "\" or "/"
// and in any letter case. Every helper here treats both as delimiters. Lookups of existing
// files go through resolveExisting; the results use "/" and the spelling found on disk.
namespace platform::paths {

bool isDelimiter(char c);

// The non-empty components of path, split on "\" and "/".
std::vector<std::string> split(std::string_view path);

// base + "/" + name; no delimiter is added when base is empty or already ends with one.
std::string join(std::string_view base, std::string_view name);

// path with every "\" turned into "/".
std::string toNative(std::string_view path);

// Everything up to and including the last delimiter ("a\b/c.txt" -> "a\b/"); "" without one.
std::string extractFilePath(std::string_view path);
// extractFilePath without its trailing delimiter, except for the root "/".
std::string extractFileDir(std::string_view path);
// Everything after the last delimiter.
std::string extractFileName(std::string_view path);
// The file name's extension with its dot (".c3d"), or "" when the name has no dot.
std::string extractFileExt(std::string_view path);
// path with its extension replaced by ext (which carries its dot), or ext appended.
std::string changeFileExt(std::string_view path, std::string_view ext);
// path ending in a delimiter ("/" is added when it has none; "" gives "/").
std::string includeTrailingPathDelimiter(std::string_view path);
// path without its trailing delimiters, except for the root "/".
std::string excludeTrailingPathDelimiter(std::string_view path);

// The existing file or folder that path names: for each component the exact name first, then
// a case-insensitive match ("Working\Heightmaps\h000000.tr3" finds
// "Working/HeightMaps/h000000.tr3"). Relative paths stay relative to the current folder.
// A trailing delimiter is kept. nullopt when nothing matches.
std::optional<std::string> resolveExisting(std::string_view path);

// Where to write path: its longest existing folder prefix resolved as resolveExisting does,
// the rest spelled as given. An existing file resolves to itself.
std::string resolveForWrite(std::string_view path);

// A regular file (symbolic links followed) found through resolveExisting.
bool fileExists(std::string_view path);
// A folder found through resolveExisting.
bool directoryExists(std::string_view path);
// The size in bytes of a file found through resolveExisting.
std::optional<std::uint64_t> fileSize(std::string_view path);

// The running executable's full path, and its folder with a trailing "/".
std::string executablePath();
std::string executableDir();

} // namespace platform::paths
