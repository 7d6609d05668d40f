/*
 * Takes path strings apart, puts them together, and finds the file on disk that a path names in
 * another letter case. The extract and change functions work on the text alone. resolveExisting
 * and resolveForWrite first try the path as given with "/" delimiters, and only then walk it
 * component by component, scanning a folder where a name is not found as spelled. fileExists,
 * directoryExists and fileSize build on resolveExisting and so accept the same spellings. File
 * system calls take an error_code, so their failures show as false, nullopt or an empty string.
 */
#include "platform/Paths.h"

#include "platform/SameText.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::paths {

namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names on disk are UTF-8; beyond ASCII the case folding is Unicode's.
bool sameName(std::string_view a, std::string_view b) {
    if (sameText(a, b))
        return true;
    // sameText has already compared plain ASCII names, so the conversion to QString is left for
    // names with other characters.
    if (isAscii(a) && isAscii(b))
        return false;
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// An empty p stands for the current folder; an error counts as not there.
bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::path(p.empty() ? "." : p), ec);
}

// The entry of folder named like name in another letter case; the first in sorted order when
// several are, so the choice does not depend on the directory's order.
std::optional<std::string> findCaseInsensitive(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // walk passes an empty folder at the start of a relative path, which means the current folder.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return std::nullopt;
    std::optional<std::string> best;
    for (const auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string entry = it->path().filename().string();
        // Byte order decides between several matches: of "MAPS" and "Maps" the first is taken.
        if (sameName(entry, name) && (!best || entry < *best))
            best = std::move(entry);
    }
    return best;
}

struct Walk {
    std::string resolved; // the existing prefix, native
    // How many of parts, counted from the front, resolved covers; parts.size() when the whole path
    // exists.
    std::size_t matched = 0;
    std::vector<std::string> parts;
};

// Resolves as many leading components of path as exist.
Walk walk(std::string_view path) {
    Walk w;
    w.parts = split(path);
    // split drops the leading delimiter, so the root is put back; without it an absolute path
    // would be looked up in the current folder.
    if (!path.empty() && isDelimiter(path.front()))
        w.resolved = "/";
    for (; w.matched < w.parts.size(); ++w.matched) {
        const std::string& part = w.parts[w.matched];
        std::string candidate = join(w.resolved, part);
        if (!exists(candidate)) {
            // These are not names a folder scan could match in another case, so the walk ends
            // here.
            if (part == "." || part == "..")
                break;
            const auto found = findCaseInsensitive(w.resolved, part);
            if (!found)
                break;
            candidate = join(w.resolved, *found);
        }
        w.resolved = std::move(candidate);
    }
    return w;
}

} // namespace

bool isDelimiter(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // The extra round at path.size() closes the last component. Empty ones are skipped, so
        // "a//b/" gives "a" and "b".
        if (i == path.size() || isDelimiter(path[i])) {
            if (i > start)
                parts.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string join(std::string_view base, std::string_view name) {
    std::string r(base);
    if (!r.empty() && !isDelimiter(r.back()))
        r += '/';
    r += name;
    return r;
}

std::string toNative(std::string_view path) {
    std::string r(path);
    std::replace(r.begin(), r.end(), '\\', '/');
    return r;
}

namespace {
std::size_t lastDelimiter(std::string_view path) {
    return path.find_last_of("\\/");
}
} // namespace

std::string extractFilePath(std::string_view path) {
    const auto d = lastDelimiter(path);
    return d == std::string_view::npos ? std::string() : std::string(path.substr(0, d + 1));
}

std::string extractFileDir(std::string_view path) {
    return excludeTrailingPathDelimiter(extractFilePath(path));
}

std::string extractFileName(std::string_view path) {
    const auto d = lastDelimiter(path);
    return std::string(d == std::string_view::npos ? path : path.substr(d + 1));
}

std::string extractFileExt(std::string_view path) {
    // Looking for delimiters too keeps a dot in a folder name from counting: in "a.b/c" the search
    // stops at "/" and there is no extension.
    const auto d = path.find_last_of("\\/.");
    if (d == std::string_view::npos || path[d] != '.')
        return {};
    return std::string(path.substr(d));
}

std::string changeFileExt(std::string_view path, std::string_view ext) {
    const auto d = path.find_last_of("\\/.");
    const auto stem = (d != std::string_view::npos && path[d] == '.') ? path.substr(0, d) : path;
    return std::string(stem) + std::string(ext);
}

std::string includeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    if (r.empty() || !isDelimiter(r.back()))
        r += '/';
    return r;
}

std::string excludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    // One character is left standing, so extractFileDir of "/a" is "/" and not "".
    while (r.size() > 1 && isDelimiter(r.back()))
        r.pop_back();
    return r;
}

std::optional<std::string> resolveExisting(std::string_view path) {
    if (path.empty())
        return std::nullopt;
    std::string native = toNative(path);
    if (exists(native))
        return native;
    Walk w = walk(path);
    // A partly matched path counts as missing here; resolveForWrite keeps the matched part
    // instead.
    if (w.matched < w.parts.size())
        return std::nullopt;
    // The walk works on components and loses a trailing delimiter, so it is added again.
    if (isDelimiter(path.back()))
        w.resolved = includeTrailingPathDelimiter(w.resolved);
    return w.resolved;
}

std::string resolveForWrite(std::string_view path) {
    std::string native = toNative(path);
    // Returning on an empty path also keeps path.back() below valid.
    if (native.empty() || exists(native))
        return native;
    Walk w = walk(path);
    std::string r = std::move(w.resolved);
    // With only "Out" on disk, "out/New/a.txt" has matched 1 and gives "Out/New/a.txt".
    for (std::size_t i = w.matched; i < w.parts.size(); ++i)
        r = join(r, w.parts[i]);
    if (isDelimiter(path.back()))
        r = includeTrailingPathDelimiter(r);
    return r;
}

bool fileExists(std::string_view path) {
    const auto p = resolveExisting(path);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

bool directoryExists(std::string_view path) {
    const auto p = resolveExisting(path);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

std::optional<std::uint64_t> fileSize(std::string_view path) {
    const auto p = resolveExisting(path);
    if (!p)
        return std::nullopt;
    std::error_code ec;
    // A folder has no size here and gives nullopt.
    if (!fs::is_regular_file(*p, ec))
        return std::nullopt;
    const auto size = fs::file_size(*p, ec);
    if (ec)
        return std::nullopt;
    return size;
}

std::string executablePath() {
    std::error_code ec;
    // The link leads to the running program; when it cannot be read, executableDir is empty as
    // well.
    const auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string executableDir() {
    return extractFilePath(executablePath());
}

} // namespace platform::paths
