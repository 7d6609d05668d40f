#include "landscape_checking/core/FileSearch.h"

#include "landscape_checking/core/FolderRead.h"

#include <QString>
#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace checking {

namespace {

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case ignored as Qt folds it, then the exact bytes. While both names are plain ASCII,
// as nearly all are, letters are folded one by one, which orders them the same.
bool lessNoCase(const std::string& a, const std::string& b) {
    int c = 0;
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i < n && c == 0; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80)
            break;
        c = static_cast<unsigned char>(foldAscii(static_cast<char>(x))) -
            static_cast<unsigned char>(foldAscii(static_cast<char>(y)));
    }
    if (c == 0 && i < n) // a letter beyond ASCII before any difference
        c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    else if (c == 0)
        c = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    return c != 0 ? c < 0 : a < b;
}

// The indexes of entries in the order lessNoCase gives their names. A plain ASCII name is
// folded once, not at every comparison: a large folder's sort compares each name many times.
void sortNoCase(std::vector<std::uint32_t>& order, const std::vector<TFolderRead::Entry>& entries) {
    std::vector<std::string> folded(entries.size());
    std::vector<bool> ascii(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        ascii[i] = isAscii(entries[i].name);
        if (ascii[i]) {
            folded[i] = entries[i].name;
            for (char& c : folded[i])
                c = foldAscii(c);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (!ascii[a] || !ascii[b])
            return lessNoCase(entries[a].name, entries[b].name);
        const int c = folded[a].compare(folded[b]);
        return c != 0 ? c < 0 : entries[a].name < entries[b].name;
    });
}

// The extension as a path gives it: from the last "." of the name, none for a name whose only
// "." leads it, nor for "." and "..".
std::string_view extensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..")
        return {};
    return name.substr(dot);
}

bool extensionMatches(std::string_view name, std::initializer_list<std::string_view> exts) {
    const std::string_view ext = extensionOf(name);
    const bool ascii = isAscii(ext);
    for (std::string_view e : exts) {
        if (ascii && isAscii(e)) {
            if (ext.size() == e.size() &&
                std::equal(ext.begin(), ext.end(), e.begin(),
                           [](char x, char y) { return foldAscii(x) == foldAscii(y); }))
                return true;
        } else if (QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()))
                       .compare(QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size())),
                                Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::string joinName(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// Reads the folder's entries once; the type each entry comes with spares a call to the disk
// per name, which is asked only for links and what the folder leaves unknown.
void collect(const std::string& folder, std::initializer_list<std::string_view> exts,
             bool recursive, std::vector<std::string>& out) {
    const TFolderRead& read = readFolder(folder);
    if (read.searchOrder.size() != read.entries.size()) {
        read.searchOrder.resize(read.entries.size());
        std::iota(read.searchOrder.begin(), read.searchOrder.end(), 0u);
        sortNoCase(read.searchOrder, read.entries);
    }
    // Names point into the folder's read, taken in their sorted order.
    std::vector<const std::string*> files, folders;
    for (const std::uint32_t i : read.searchOrder) {
        const auto& d = read.entries[i];
        const std::string& name = d.name;
        unsigned char type = d.type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (lstat(joinName(folder, name).c_str(), &info) != 0)
                continue;
            type = S_ISDIR(info.st_mode)   ? DT_DIR
                   : S_ISREG(info.st_mode) ? DT_REG
                   : S_ISLNK(info.st_mode) ? DT_LNK
                                           : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            folders.push_back(&name);
        } else if (extensionMatches(name, exts)) {
            // A link counts as the file it leads to; a link to a folder is not followed.
            struct stat info {};
            if (type == DT_REG ||
                (type == DT_LNK && stat(joinName(folder, name).c_str(), &info) == 0 &&
                 S_ISREG(info.st_mode)))
                files.push_back(&name);
        }
    }
    for (const std::string* f : files)
        out.push_back(joinName(folder, *f));
    if (!recursive)
        return;
    // The sub-folders' reads may replace this one's: their names are copied first.
    std::vector<std::string> subfolders;
    subfolders.reserve(folders.size());
    for (const std::string* d : folders)
        subfolders.push_back(joinName(folder, *d));
    for (const auto& d : subfolders)
        collect(d, exts, recursive, out);
}

} // namespace

std::vector<std::string> findFiles(const std::string& folder,
                                   std::initializer_list<std::string_view> exts, bool recursive) {
    std::vector<std::string> out;
    collect(folder, exts, recursive, out);
    return out;
}

std::vector<std::vector<std::string>> findFilesEach(const std::string& folder,
                                                    std::initializer_list<std::string_view> exts,
                                                    bool recursive) {
    std::vector<std::vector<std::string>> lists(exts.size());
    // Each folder's names are in one order whatever the extensions asked for, so each list
    // keeps the order of the walk. The last "." of a found path is in its file name.
    for (auto& path : findFiles(folder, exts, recursive)) {
        // Each path goes to the last list it matches, and a copy to every other.
        std::vector<std::string>* last = nullptr;
        size_t i = 0;
        for (std::string_view ext : exts) {
            if (extensionMatches(path, {ext})) {
                if (last)
                    last->push_back(path);
                last = &lists[i];
            }
            ++i;
        }
        if (last)
            last->push_back(std::move(path));
    }
    return lists;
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
