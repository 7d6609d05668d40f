#include "landscape_checking/core/FileLookup.h"

#include "landscape_checking/core/FolderRead.h"
#include "landscape_checking/core/PathKey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace checking {

void slashesInto(std::string& out, std::string_view path) {
    // Every "\" made "/" a word at a time; doubled separators, which few paths have, are then
    // collapsed.
    out.assign(path);
    char* const p = out.data();
    const size_t n = out.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        word ^= (words::zeroBytes(word ^ ('\\' * words::ones)) >> 7) * ('\\' ^ '/');
        std::memcpy(p + i, &word, 8);
    }
    for (; i < n; ++i)
        if (p[i] == '\\')
            p[i] = '/';
    if (singleSlashes(out))
        return;
    size_t kept = 0;
    for (size_t j = 0; j < n; ++j)
        if (p[j] != '/' || kept == 0 || p[kept - 1] != '/')
            p[kept++] = p[j];
    out.resize(kept);
}

std::string slashes(std::string_view path) {
    std::string out;
    slashesInto(out, path);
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
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return path.size() >= ext.size() &&
           std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [&](char e, char p) { return lower(e) == lower(p); });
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

namespace {

std::int64_t regularSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
               ? static_cast<std::int64_t>(info.st_size)
               : -1;
}

} // namespace

namespace {

void foldInto(std::string& out, std::string_view name) {
    out.assign(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Whether name folds to folded.
bool foldsTo(std::string_view name, std::string_view folded) {
    if (name.size() != folded.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != folded[i])
            return false;
    }
    return true;
}

} // namespace

size_t TFileLookup::Listing::place(std::string_view folded, std::uint64_t hash) const {
    const size_t mask = places.size() - 1;
    size_t at = hash & mask;
    while (places[at] != 0 &&
           (names[places[at] - 1].hash != hash || !foldsTo(names[places[at] - 1].spelling, folded)))
        at = (at + 1) & mask;
    return at;
}

const TFileLookup::Name* TFileLookup::Listing::find(std::string_view folded,
                                                    std::uint64_t hash) const {
    if (places.empty())
        return nullptr;
    const std::uint32_t at = places[place(folded, hash)];
    return at != 0 ? &names[at - 1] : nullptr;
}

const TFileLookup::Listing& TFileLookup::listing(std::string_view folder) {
    auto found = folders_.find(folder);
    if (found != folders_.end())
        return found->second;
    Listing list;
    const TFolderRead& read = readFolder(folder.empty() ? "." : std::string(folder));
    list.readable = read.readable;
    if (!read.entries.empty()) {
        // At most half full, so a missing name's search ends soon.
        size_t size = 8;
        while (size < 2 * read.entries.size())
            size *= 2;
        list.places.assign(size, 0);
        list.names.reserve(read.entries.size());
    }
    const TTextHash hash;
    for (const auto& d : read.entries) {
        foldInto(folded_, d.name);
        const std::uint64_t h = hash(folded_);
        std::uint32_t& at = list.places[list.place(folded_, h)];
        // The first spelling wins, as a search would.
        if (at != 0) {
            list.names[at - 1].others = true;
            continue;
        }
        list.names.push_back({d.name, h, d.type, false});
        at = static_cast<std::uint32_t>(list.names.size());
    }
    return folders_.emplace(std::string(folder), std::move(list)).first->second;
}

const TFileLookup::Name* TFileLookup::named(const Listing& list, std::string_view name) {
    foldInto(folded_, name);
    return list.find(folded_, TTextHash()(folded_));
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
            const Name* hit = named(listing(current), part);
            if (!hit)
                return std::nullopt;
            next = join(hit->spelling);
        }
        current = std::move(next);
    }
    return current;
}

TFileLookup::Entry TFileLookup::foundAs(const std::string& path, std::optional<std::string> real) {
    Entry e;
    e.found = real.has_value();
    if (real && *real != path) {
        e.respelled = true;
        e.spelling = std::move(*real);
    }
    return e;
}

// The path as the disk gives it: the exact name when it exists, else a walk from the root.
TFileLookup::Entry TFileLookup::byStat(const std::string& path) {
    struct stat info {};
    const bool exact = stat(path.c_str(), &info) == 0;
    Entry e = foundAs(path, exact ? std::optional<std::string>(path) : walk(path));
    if (e.found && (!e.respelled || stat(e.spelling.c_str(), &info) == 0)) {
        e.file = S_ISREG(info.st_mode);
        e.dir = S_ISDIR(info.st_mode);
        e.size = e.file ? static_cast<std::int64_t>(info.st_size) : -1;
        e.sized = true;
    }
    return e;
}

namespace {

// Whether path names a folder that the disk spells so: it is there, and its name with the case
// of its letters turned is not, so the folder above it tells names apart by case and holds this
// spelling. Elsewhere (a name without letters, a folder that matches names in any case) only
// its listing tells how the disk spells it.
bool spelledAsOnDisk(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::string turned = path;
    bool letters = false;
    for (size_t i = turned.rfind('/') + 1; i < turned.size(); ++i) {
        char& c = turned[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else
            continue;
        letters = true;
    }
    return letters && stat(turned.c_str(), &info) != 0 && errno == ENOENT;
}

} // namespace

// The answer for path, a folder's path in the stored form. One the disk spells as asked is known
// from two stats, which spare a listing of every folder above it up to the root: those can be
// large (the temporary or home folder), and the answer is the same, the exact spelling.
TFileLookup::Answer& TFileLookup::folder(std::string_view path) {
    const std::uint64_t h = TTextHash()(path);
    if (Answer* const known = find(path, h))
        return *known;
    if (!spelledAsOnDisk(std::string(path)))
        return entry(path);
    Entry e;
    e.found = e.dir = e.sized = true;
    return add(keep(path), std::move(e), h);
}

// Found through the parent's listing, so a missing name costs no call to the disk and a plain
// file or folder is known by the type the listing gives.
TFileLookup::Entry TFileLookup::locate(std::string_view path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos || path == "/")
        return byStat(std::string(path));
    const std::string_view leaf = path.substr(cut + 1);
    if (leaf == "." || leaf == "..")
        return byStat(std::string(path));
    const std::string_view up = cut == 0 ? std::string_view("/") : path.substr(0, cut);
    if (!parent_ || parent_->path != up)
        parent_ = &folder(up);
    if (!parent_->entry.dir)
        return {};
    const std::string_view folder = real(*parent_);
    if (!parent_->entry.list)
        parent_->entry.list = &listing(folder);
    auto child = [&](std::string_view name) {
        std::string out;
        out.reserve(folder.size() + 1 + name.size());
        out.append(folder);
        if (out.back() != '/')
            out += '/';
        out.append(name);
        return out;
    };
    const Listing& list = *parent_->entry.list;
    if (!list.readable)
        return byStat(child(leaf)); // searchable but not listable: only exact names are seen
    const Name* const hit = named(list, leaf);
    if (!hit)
        return {};
    const Name& name = *hit;
    if (name.spelling != leaf && name.others)
        return byStat(child(leaf)); // another spelling may be the exact one
    Entry e;
    e.found = true;
    // Spelled as asked, in a folder spelled as asked: the path itself.
    if (parent_->entry.respelled || name.spelling != leaf) {
        e.respelled = true;
        e.spelling = child(name.spelling);
    }
    if (name.type == DT_REG) {
        e.file = true;
    } else if (name.type == DT_DIR) {
        e.dir = true;
    } else {
        struct stat info {};
        if (stat(e.respelled ? e.spelling.c_str() : path.data(), &info) == 0) {
            e.file = S_ISREG(info.st_mode);
            e.dir = S_ISDIR(info.st_mode);
            e.size = e.file ? static_cast<std::int64_t>(info.st_size) : -1;
        }
        e.sized = true;
    }
    return e;
}

namespace {

// Whether path is as the lookup stores it: "/" separators, none doubled, none at the end.
bool storedForm(std::string_view path) {
    return (path.size() <= 1 || path.back() != '/') && singleSlashes(path);
}

} // namespace

// Eight bytes a step, each word beside the one a byte on: a search for "//" would stop at
// every separator.
bool singleSlashes(std::string_view path, bool ascii) {
    const char* const p = path.data();
    const size_t n = path.size();
    const std::uint64_t beyond = ascii ? words::highs : 0;
    const auto plain = [&](size_t at) {
        std::uint64_t word, next;
        std::memcpy(&word, p + at, 8);
        std::memcpy(&next, p + at + 1, 8);
        const std::uint64_t slash = words::zeroBytes(word ^ ('/' * words::ones));
        const std::uint64_t slashNext = words::zeroBytes(next ^ ('/' * words::ones));
        return (words::zeroBytes(word ^ ('\\' * words::ones)) | (slash & slashNext) |
                (word & beyond)) == 0;
    };
    if (n >= 9) {
        size_t i = 0;
        for (; i + 9 <= n; i += 8)
            if (!plain(i))
                return false;
        // The rest from the last nine bytes, some taken again; the very last only by itself.
        const auto last = static_cast<unsigned char>(p[n - 1]);
        return (i + 1 >= n || plain(n - 9)) && last != '\\' && (!ascii || last < 0x80);
    }
    for (size_t i = 0; i < n; ++i)
        if (p[i] == '\\' || (p[i] == '/' && i + 1 < n && p[i + 1] == '/') ||
            (ascii && static_cast<unsigned char>(p[i]) >= 0x80))
            return false;
    return true;
}

TFileLookup::Answer* TFileLookup::find(std::string_view path, std::uint64_t hash) {
    Answer* const* const known = index_.find(path, hash);
    return known ? *known : nullptr;
}

std::string_view TFileLookup::keep(std::string_view path) {
    char* const at = texts_.room(path.size() + 1);
    std::copy(path.begin(), path.end(), at);
    at[path.size()] = '\0';
    texts_.take(path.size() + 1);
    return {at, path.size()};
}

TFileLookup::Answer& TFileLookup::add(std::string_view path, Entry e, std::uint64_t hash) {
    if (answers_ % blockSize == 0)
        blocks_.push_back(std::make_unique<Answer[]>(blockSize));
    Answer& a = blocks_.back()[answers_ % blockSize];
    ++answers_;
    a.path = path;
    a.entry = std::move(e);
    index_.add(path, hash, &a);
    return a;
}

TFileLookup::Answer& TFileLookup::entry(std::string_view raw) {
    // Every path is kept in the stored form: one asked in it is found as given.
    const TTextHash hash;
    const std::uint64_t asked = hash(raw);
    if (Answer* const known = find(raw, asked))
        return *known;
    if (storedForm(raw)) {
        const std::string_view path = keep(raw);
        Entry e = path.empty() ? Entry{} : locate(path);
        return add(path, std::move(e), asked);
    }
    std::string path;
    slashesInto(path, raw);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::uint64_t stored = hash(path);
    if (Answer* const known = find(path, stored))
        return *known;
    const std::string_view kept = keep(path);
    Entry e = kept.empty() ? Entry{} : locate(kept);
    return add(kept, std::move(e), stored);
}

std::optional<std::string> TFileLookup::resolve(std::string_view path) {
    const Answer& a = entry(path);
    return a.entry.found ? std::optional<std::string>(std::string(real(a))) : std::nullopt;
}

bool TFileLookup::isFile(std::string_view path) {
    return entry(path).entry.file;
}

std::optional<std::string_view> TFileLookup::file(std::string_view path) {
    const Answer& a = entry(path);
    return a.entry.file ? std::optional<std::string_view>(real(a)) : std::nullopt;
}

bool TFileLookup::isDir(std::string_view path) {
    return entry(path).entry.dir;
}

std::int64_t TFileLookup::size(std::string_view path) {
    Answer& a = entry(path);
    Entry& e = a.entry;
    if (e.file && !e.sized) {
        e.size = regularSize(std::string(real(a)));
        e.sized = true;
    }
    return e.size;
}

std::int64_t TFileLookup::sizeIn(std::string_view folder, std::string_view name) {
    const Answer& parent = entry(folder);
    if (!parent.entry.dir || name.empty())
        return -1;
    const std::string_view real = TFileLookup::real(parent);
    std::string path(real);
    if (path.back() != '/')
        path += '/';
    const Listing& list = listing(real);
    const Name* const hit = list.readable ? named(list, name) : nullptr;
    if (list.readable && !hit)
        return -1;
    // Not listable, or another spelling may be the exact one: ask for the name as given.
    if (!list.readable || (hit->spelling != name && hit->others)) {
        const std::int64_t exact = regularSize(path + std::string(name));
        if (exact >= 0 || !list.readable)
            return exact;
    }
    return regularSize(path + hit->spelling);
}

bool TFileLookup::unreadableDir(std::string_view path) {
    const Answer& a = entry(path);
    return a.entry.dir && !listing(real(a)).readable;
}

namespace {

std::string join(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    out.append(name);
    return out;
}

// The read's files and sub-folders by name, links counted as what they lead to. The type each
// entry comes with spares a call to the disk for all but links and what the folder leaves
// unknown.
const TFolderRead::Listing& followedListing(const std::string& path, const TFolderRead& read) {
    TFolderRead::Listing& list = read.followed;
    if (list.built)
        return list;
    list.built = true;
    struct Item {
        std::uint64_t key0, key1;
        std::uint32_t index;
    };
    std::vector<Item> files, dirs;
    for (size_t i = 0; i < read.entries.size(); ++i) {
        const auto& d = read.entries[i];
        bool isDir = d.type == DT_DIR, isFile = d.type == DT_REG;
        if (d.type == DT_LNK || d.type == DT_UNKNOWN) {
            struct stat info {};
            const std::string entry = join(path, d.name);
            if (stat(entry.c_str(), &info) != 0)
                continue;
            isDir = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        if (isDir || isFile)
            (isDir ? dirs : files)
                .push_back({nameWord(d.name, 0, false), nameWord(d.name, 8, false),
                            static_cast<std::uint32_t>(i)});
    }
    const auto byName = [&](std::vector<Item>& items) {
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            if (a.key0 != b.key0)
                return a.key0 < b.key0;
            if (a.key1 != b.key1)
                return a.key1 < b.key1;
            return read.entries[a.index].name < read.entries[b.index].name;
        });
    };
    byName(files);
    byName(dirs);
    list.files.reserve(files.size());
    for (const Item& f : files)
        list.files.push_back({f.index, DT_REG, 0, false, foldedTail(read.entries[f.index].name)});
    list.folders.reserve(dirs.size());
    for (const Item& d : dirs)
        list.folders.push_back(d.index);
    return list;
}

// The folders on the way down from where the listing started, by device and node.
using TFolderIds = std::vector<std::pair<dev_t, ino_t>>;

void walk(const std::string& folder, const std::vector<std::string>& exts, bool recursive,
          std::vector<std::string>& out, TFolderIds& above, TUnreadFolders* unread) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        TFolderRead failed;
        failed.error = errno;
        noteUnread(folder, failed, unread);
        return;
    }
    const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
    if (std::find(above.begin(), above.end(), id) != above.end())
        return; // a link back up: entering it again would never end
    above.push_back(id);
    const TFolderRead& read = readFolder(folder);
    noteUnread(folder, read, unread);
    const TFolderRead::Listing& list = followedListing(folder, read);
    // An extension of up to eight bytes is told from each name's tail, taken once per read.
    std::vector<std::optional<TTailMatch>> tails;
    tails.reserve(exts.size());
    for (const auto& ext : exts)
        tails.push_back(ext.empty() || ext.size() > 8 ? std::nullopt
                                                      : std::optional<TTailMatch>(ext));
    for (const TFolderRead::Listed& f : list.files) {
        const std::string& name = read.entries[f.index].name;
        for (size_t i = 0; i < exts.size(); ++i)
            if (tails[i] ? tails[i]->ends(f.tail, name.size()) : hasExtension(name, exts[i])) {
                out.push_back(join(folder, name));
                break;
            }
    }
    if (recursive) {
        // The sub-folders' reads may replace this one's: their paths are made first.
        // A link to a folder is not entered: it may lead up the tree or to the root, and the
        // whole disk would be listed.
        std::vector<std::string> dirs;
        dirs.reserve(list.folders.size());
        for (const std::uint32_t d : list.folders) {
            const TFolderRead::Entry& e = read.entries[d];
            std::string dir = join(folder, e.name);
            struct stat link {};
            if (e.type == DT_LNK ||
                (e.type == DT_UNKNOWN && lstat(dir.c_str(), &link) == 0 && S_ISLNK(link.st_mode)))
                continue;
            dirs.push_back(std::move(dir));
        }
        for (const auto& dir : dirs)
            walk(dir, exts, recursive, out, above, unread);
    }
    above.pop_back();
}

// The names of one kind in a folder's listing, by name.
std::vector<std::string> names(std::string_view folder, bool dirs) {
    const std::string path(folder);
    const TFolderRead& read = readFolder(path);
    const TFolderRead::Listing& list = followedListing(path, read);
    std::vector<std::string> out;
    if (dirs) {
        out.reserve(list.folders.size());
        for (const std::uint32_t d : list.folders)
            out.push_back(read.entries[d].name);
    } else {
        out.reserve(list.files.size());
        for (const TFolderRead::Listed& f : list.files)
            out.push_back(read.entries[f.index].name);
    }
    return out;
}

} // namespace

std::vector<std::string> listFiles(std::string_view folder, const std::vector<std::string>& exts,
                                   bool recursive, TUnreadFolders* unread) {
    std::vector<std::string> out;
    TFolderIds above;
    // The exact name first: a lookup would list every folder above it, each search again.
    std::string exact = slashes(folder);
    while (exact.size() > 1 && exact.back() == '/')
        exact.pop_back();
    struct stat info {};
    if (!exact.empty() && stat(exact.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            walk(exact, exts, recursive, out, above, unread);
        return out;
    }
    TFileLookup lookup;
    if (auto real = lookup.resolve(folder); real && lookup.isDir(*real))
        walk(*real, exts, recursive, out, above, unread);
    return out;
}

std::vector<std::string> subFolders(std::string_view folder) {
    return names(folder, true);
}

std::vector<std::string> fileNames(std::string_view folder) {
    return names(folder, false);
}

} // namespace checking
