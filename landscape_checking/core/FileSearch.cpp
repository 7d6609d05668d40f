#include "landscape_checking/core/FileSearch.h"

#include <QString>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace checking {

namespace {

bool lessNoCase(const std::string& a, const std::string& b) {
    const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

bool extensionMatches(const fs::path& p, std::initializer_list<std::string_view> exts) {
    const QString ext = QString::fromStdString(p.extension().string());
    for (std::string_view e : exts)
        if (ext.compare(QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size())),
                        Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void collect(const fs::path& folder, std::initializer_list<std::string_view> exts, bool recursive,
             std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<std::string> files, folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code sec;
        const auto linkStatus = entry.symlink_status(sec);
        if (sec)
            continue;
        const std::string name = entry.path().filename().string();
        if (fs::is_directory(linkStatus)) {
            folders.push_back(name);
        } else if (entry.is_regular_file(sec) && extensionMatches(entry.path(), exts)) {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end(), lessNoCase);
    std::sort(folders.begin(), folders.end(), lessNoCase);
    for (const auto& f : files)
        out.push_back((folder / f).string());
    if (recursive)
        for (const auto& d : folders)
            collect(folder / d, exts, recursive, out);
}

} // namespace

std::vector<std::string> findFiles(const std::string& folder,
                                   std::initializer_list<std::string_view> exts, bool recursive) {
    std::vector<std::string> out;
    collect(fs::path(folder), exts, recursive, out);
    return out;
}

std::vector<std::string> visibleSubfolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        if (name.empty() || name.front() == '.' || !it->is_directory(sec))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

std::uint64_t GetDirectorySize(const std::string& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() == fs::file_type::regular) {
            const auto size = it->file_size(sec);
            if (!sec)
                total += size;
        }
    }
    return total;
}

} // namespace checking
