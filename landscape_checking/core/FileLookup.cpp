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

std::optional<std::string> TFileLookup::resolve(std::string_view raw) {
    std::string path = slashes(raw);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info {};
    if (path.empty())
        return std::nullopt;
    if (stat(path.c_str(), &info) == 0)
        return path;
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
        std::string next = current.empty()         ? part
                           : current.back() == '/' ? current + part
                                                   : current + "/" + part;
        if (stat(next.c_str(), &info) != 0) {
            const auto& names = listing(current);
            auto hit = names.find(lowerAscii(part));
            if (hit == names.end())
                return std::nullopt;
            next = current.empty()         ? hit->second
                   : current.back() == '/' ? current + hit->second
                                           : current + "/" + hit->second;
        }
        current = std::move(next);
    }
    return current;
}

bool TFileLookup::isFile(std::string_view path) {
    auto real = resolve(path);
    struct stat info {};
    return real && stat(real->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool TFileLookup::isDir(std::string_view path) {
    auto real = resolve(path);
    struct stat info {};
    return real && stat(real->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t TFileLookup::size(std::string_view path) {
    auto real = resolve(path);
    struct stat info {};
    if (!real || stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return info.st_size;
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
