#include "landscape_checking/core/FileSearch.h"

#include "landscape_checking/core/FolderRead.h"

#include <QString>
#include <algorithm>
#include <dirent.h>
#include <filesystem>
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

// An entry being sorted, with the leading bytes it is compared by first.
struct SortItem {
    std::uint64_t key0 = 0, key1 = 0;
    std::uint32_t index = 0;
    bool ascii = false;
};

// The indexes of entries in the order lessNoCase gives their names. A plain ASCII name is
// compared by its folded leading bytes, taken once, and past them folded byte by byte: a large
// folder's sort compares each name many times.
std::vector<std::uint32_t> sortNoCase(const std::vector<TFolderRead::Entry>& entries) {
    std::vector<SortItem> items(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        SortItem& item = items[i];
        item.index = static_cast<std::uint32_t>(i);
        item.ascii = isAscii(name);
        if (item.ascii) {
            item.key0 = nameWord(name, 0, true);
            item.key1 = nameWord(name, 8, true);
        }
    }
    std::sort(items.begin(), items.end(), [&](const SortItem& x, const SortItem& y) {
        const std::string& a = entries[x.index].name;
        const std::string& b = entries[y.index].name;
        if (!x.ascii || !y.ascii)
            return lessNoCase(a, b);
        if (x.key0 != y.key0)
            return x.key0 < y.key0;
        if (x.key1 != y.key1)
            return x.key1 < y.key1;
        // Alike in their first sixteen bytes, folded: the rest, then the exact bytes.
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 16; i < n; ++i) {
            const auto p = static_cast<unsigned char>(foldAscii(a[i]));
            const auto q = static_cast<unsigned char>(foldAscii(b[i]));
            if (p != q)
                return p < q;
        }
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    });
    std::vector<std::uint32_t> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].index;
    return order;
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
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// The read's files and folders in the searches' order, each entry's type resolved once: the
// type each entry comes with spares a call to the disk per name, which is asked only for what
// the folder leaves unknown (a link's target is asked for only once its name matches).
TFolderRead::Listing& searchListing(const std::string& folder, const TFolderRead& read) {
    TFolderRead::Listing& list = read.search;
    if (list.built)
        return list;
    list.built = true;
    for (const std::uint32_t i : sortNoCase(read.entries)) {
        const auto& d = read.entries[i];
        unsigned char type = d.type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (lstat(joinName(folder, d.name).c_str(), &info) != 0)
                continue;
            type = S_ISDIR(info.st_mode)   ? DT_DIR
                   : S_ISREG(info.st_mode) ? DT_REG
                   : S_ISLNK(info.st_mode) ? DT_LNK
                                           : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            list.folders.push_back(i);
        } else if (type == DT_REG || type == DT_LNK) {
            const std::string_view ext = extensionOf(d.name);
            list.files.push_back({i, type,
                                  static_cast<std::uint8_t>(std::min<size_t>(ext.size(), 255)),
                                  isAscii(ext), foldedTail(d.name)});
        }
    }
    return list;
}

// One extension asked for: a plain one of up to eight bytes is told from a name's tail.
struct ExtTest {
    explicit ExtTest(std::string_view e)
        : ext(e), quick(!e.empty() && e.size() <= 8 && isAscii(e)), tail(quick ? e : ".") {}
    std::string_view ext;
    bool quick;
    TTailMatch tail;
    bool matches(const TFolderRead::Listed& f, const std::string& name) const {
        if (quick && f.asciiExt)
            return f.extSize == ext.size() && tail.ends(f.tail, name.size());
        return extensionMatches(name, {ext});
    }
};

// Reads the folder's entries once, and walks its listing into lists: with one list, each file
// whose extension is any of exts; with one list per extension, each file into the list of every
// extension it has.
void collect(const std::string& folder, const std::vector<ExtTest>& exts, bool recursive,
             std::vector<std::vector<std::string>>& lists, TUnreadFolders* unread) {
    const TFolderRead& read = readFolder(folder);
    noteUnread(folder, read, unread);
    // A link's target, once asked, is kept in the listing.
    TFolderRead::Listing& list = searchListing(folder, read);
    const bool each = lists.size() > 1;
    for (TFolderRead::Listed& f : list.files) {
        if (f.type != DT_REG && f.type != DT_LNK)
            continue;
        const std::string& name = read.entries[f.index].name;
        size_t first = 0;
        while (first < exts.size() && !exts[first].matches(f, name))
            ++first;
        if (first == exts.size())
            continue;
        if (f.type == DT_LNK) {
            // A link counts as the file it leads to; a link to a folder is not followed.
            struct stat info {};
            f.type = stat(joinName(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)
                         ? DT_REG
                         : DT_UNKNOWN;
            if (f.type != DT_REG)
                continue;
        }
        if (!each) {
            lists[0].push_back(joinName(folder, name));
            continue;
        }
        std::string& path = lists[first].emplace_back(joinName(folder, name));
        for (size_t i = first + 1; i < exts.size(); ++i)
            if (exts[i].matches(f, name))
                lists[i].push_back(path);
    }
    if (!recursive)
        return;
    // The sub-folders' reads may replace this one's: their names are copied first.
    std::vector<std::string> subfolders;
    subfolders.reserve(list.folders.size());
    for (const std::uint32_t d : list.folders)
        subfolders.push_back(joinName(folder, read.entries[d].name));
    for (const auto& d : subfolders)
        collect(d, exts, recursive, lists, unread);
}

std::vector<ExtTest> extTests(std::initializer_list<std::string_view> exts) {
    std::vector<ExtTest> tests;
    tests.reserve(exts.size());
    for (const std::string_view e : exts)
        tests.emplace_back(e);
    return tests;
}

} // namespace

std::vector<std::string> findFiles(const std::string& folder,
                                   std::initializer_list<std::string_view> exts, bool recursive,
                                   TUnreadFolders* unread) {
    std::vector<std::vector<std::string>> lists(1);
    collect(folder, extTests(exts), recursive, lists, unread);
    return std::move(lists[0]);
}

std::vector<std::vector<std::string>> findFilesEach(const std::string& folder,
                                                    std::initializer_list<std::string_view> exts,
                                                    bool recursive, TUnreadFolders* unread) {
    std::vector<std::vector<std::string>> lists(exts.size());
    if (exts.size() == 1)
        lists[0] = findFiles(folder, exts, recursive, unread);
    else if (exts.size() > 1)
        collect(folder, extTests(exts), recursive, lists, unread);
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
