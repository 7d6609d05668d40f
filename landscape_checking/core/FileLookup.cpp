#include "landscape_checking/core/FileLookup.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace checking {

std::string slashes(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const char s = c == '\\' ? '/' : c;
        if (s == '/' && !out.empty() && out.back() == '/')
            continue;
        out += s;
    }
    return out;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool hasExtension(std::string_view path, std::string_view ext) {
    return path.size() >= ext.size() &&
           lowerAscii(path.substr(path.size() - ext.size())) == lowerAscii(ext);
}

bool leavesTree(std::string_view name) {
    if (name.empty())
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return true;
    if (name.size() >= 2 && name[1] == ':')
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

const std::unordered_map<std::string, std::string>&
TFileLookup::listing(const std::string& folder) {
    auto found = folders_.find(folder);
    if (found != folders_.end())
        return found->second;
    std::unordered_map<std::string, std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        names.emplace(lowerAscii(name), name); // the first spelling wins, as a search would
    }
    return folders_.emplace(folder, std::move(names)).first->second;
}

std::optional<std::string> TFileLookup::walk(const std::string& path) {
    struct stat info {};
    std::string current = path.front() == '/' ? "/" : "";
    size_t start = path.front() == '/' ? 1 : 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        auto join = [&](const std::string& name) {
            return current.empty()         ? name
                   : current.back() == '/' ? current + name
                                           : current + "/" + name;
        };
        std::string next = join(part);
        if (stat(next.c_str(), &info) != 0) {
            const auto& names = listing(current);
            auto hit = names.find(lowerAscii(part));
            if (hit == names.end())
                return std::nullopt;
            next = join(hit->second);
        }
        current = std::move(next);
    }
    return current;
}

const TFileLookup::Entry& TFileLookup::entry(std::string_view raw) {
    std::string path = slashes(raw);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto found = known_.find(path);
    if (found != known_.end())
        return found->second;
    Entry e;
    struct stat info {};
    if (!path.empty()) {
        e.real = stat(path.c_str(), &info) == 0 ? std::optional<std::string>(path) : walk(path);
        if (e.real && (*e.real == path || stat(e.real->c_str(), &info) == 0)) {
            e.file = S_ISREG(info.st_mode);
            e.dir = S_ISDIR(info.st_mode);
            e.size = e.file ? static_cast<std::int64_t>(info.st_size) : -1;
        }
    }
    return known_.emplace(std::move(path), std::move(e)).first->second;
}

std::optional<std::string> TFileLookup::resolve(std::string_view path) {
    return entry(path).real;
}

bool TFileLookup::isFile(std::string_view path) {
    return entry(path).file;
}

bool TFileLookup::isDir(std::string_view path) {
    return entry(path).dir;
}

std::int64_t TFileLookup::size(std::string_view path) {
    return entry(path).size;
}

namespace {

void entries(std::string_view folder, std::vector<std::string>* files,
             std::vector<std::string>* dirs) {
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(std::string(folder)), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        const std::string name = it->path().filename().string();
        if (it->is_directory(kind)) {
            if (dirs)
                dirs->push_back(name);
        } else if (files && it->is_regular_file(kind)) {
            files->push_back(name);
        }
    }
    if (files)
        std::sort(files->begin(), files->end());
    if (dirs)
        std::sort(dirs->begin(), dirs->end());
}

std::string join(std::string_view folder, const std::string& name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    return out + name;
}

void walk(const std::string& folder, const std::vector<std::string>& exts, bool recursive,
          std::vector<std::string>& out) {
    std::vector<std::string> files, dirs;
    entries(folder, &files, recursive ? &dirs : nullptr);
    for (const auto& name : files)
        for (const auto& ext : exts)
            if (hasExtension(name, ext)) {
                out.push_back(join(folder, name));
                break;
            }
    for (const auto& dir : dirs)
        walk(join(folder, dir), exts, recursive, out);
}

} // namespace

std::vector<std::string> findFiles(std::string_view folder, const std::vector<std::string>& exts,
                                   bool recursive) {
    std::vector<std::string> out;
    TFileLookup lookup;
    if (auto real = lookup.resolve(folder); real && lookup.isDir(*real))
        walk(*real, exts, recursive, out);
    return out;
}

std::vector<std::string> subFolders(std::string_view folder) {
    std::vector<std::string> dirs;
    entries(folder, nullptr, &dirs);
    return dirs;
}

std::vector<std::string> fileNames(std::string_view folder) {
    std::vector<std::string> files;
    entries(folder, &files, nullptr);
    return files;
}

} // namespace checking
