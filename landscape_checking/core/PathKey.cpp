#include "landscape_checking/core/PathKey.h"

#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace checking {

std::string pathKey(std::string_view path) {
    std::string folded;
    pathKeyInto(folded, path);
    return folded;
}

namespace {

std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The key of path into folded when path is plain ASCII with no two separators of either kind in
// a row: its bytes with "\" made "/" and capitals lowered, less a separator at the end. Tested
// and folded in one pass, eight bytes a step; false, with folded left to be made otherwise, for
// any other path.
bool plainKey(std::string& folded, std::string_view path) {
    if constexpr (std::endian::native != std::endian::little)
        return false; // the words below are taken with their first byte lowest
    const char* const p = path.data();
    const size_t n = path.size();
    folded.resize(n);
    char* const out = folded.data();
    std::uint64_t odd = 0;  // high bits of bytes beyond ASCII or of separators beside another
    std::uint64_t last = 0; // whether the byte before the current word is a separator (bit 7)
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = load(p + i);
        const std::uint64_t back = words::zeroBytes(word ^ ('\\' * words::ones));
        const std::uint64_t sep = back | words::zeroBytes(word ^ ('/' * words::ones));
        odd |= (sep & (sep >> 8)) | (sep & last) | (word & words::highs);
        last = sep >> 56;
        word ^= (back >> 7) * ('\\' ^ '/');
        word = words::lowerWord(word);
        std::memcpy(out + i, &word, 8);
    }
    if (odd != 0)
        return false;
    bool before = last != 0;
    for (; i < n; ++i) {
        const char c = p[i];
        const bool sep = c == '/' || c == '\\';
        if (static_cast<unsigned char>(c) >= 0x80 || (sep && before))
            return false;
        before = sep;
        out[i] = sep ? '/' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (n > 1 && out[n - 1] == '/')
        folded.pop_back();
    return true;
}

} // namespace

void pathKeyInto(std::string& folded, std::string_view path) {
    // Most paths are plain ASCII with single separators: folded a word at a time.
    if (plainKey(folded, path))
        return;
    folded.resize(path.size());
    size_t n = 0;
    // Plain ASCII folds to lower case letter by letter; only other text needs the full rules.
    bool ascii = true;
    for (char c : path) {
        char s = c == '\\' ? '/' : c;
        if (s == '/' && n > 0 && folded[n - 1] == '/')
            continue;
        if (s >= 'A' && s <= 'Z')
            s = static_cast<char>(s - 'A' + 'a');
        ascii = ascii && static_cast<unsigned char>(s) < 0x80;
        folded[n++] = s;
    }
    if (n > 1 && folded[n - 1] == '/')
        --n;
    folded.resize(n);
    if (ascii)
        return;
    // The full rules fold the ASCII letters lowered above the same way.
    folded = QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()))
                 .toCaseFolded()
                 .toStdString();
}

bool samePath(std::string_view a, std::string_view b) {
    return pathKey(a) == pathKey(b);
}

void joinPathInto(std::string& out, std::string_view folder, std::string_view name) {
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && folder.size() > 1)
        folder.remove_suffix(1);
    while (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        name.remove_prefix(1);
    out.clear();
    out.reserve(folder.size() + 1 + name.size()); // one allocation at most, not one per part
    if (folder == "/" || folder == "\\") {
        out += '/';
    } else if (!folder.empty()) {
        out.append(folder);
        out += '/';
    }
    out.append(name);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + name.size() + 1);
    joinPathInto(out, folder, name);
    return out;
}

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Calls visit with each part of path between separators, empty ones too, while it returns
// true; false when it stopped.
template <class Visit> bool everyPart(std::string_view path, Visit visit) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (!visit(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// Whether a part of name is "." or "..": found from the dots alone, as most names hold one only
// before their extension.
bool hasDotPart(std::string_view name) {
    for (size_t at = name.find('.'); at != std::string_view::npos; at = name.find('.', at + 1)) {
        if (at != 0 && !isSeparator(name[at - 1]))
            continue;
        size_t end = at + 1;
        if (end < name.size() && name[end] == '.')
            ++end;
        if (end == name.size() || isSeparator(name[end]))
            return true;
    }
    return false;
}

// Appends the parts of path to parts, resolving "." and ".."; false when ".." climbs above
// the first part.
bool pushParts(std::vector<std::string_view>& parts, std::string_view path) {
    return everyPart(path, [&](std::string_view part) {
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        return true;
    });
}

} // namespace

bool joinWithinInto(std::string& out, std::string_view root, std::string_view folder,
                    std::string_view name) {
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive of another system
    while (!name.empty() && isSeparator(name.front()))
        name.remove_prefix(1);
    if (!hasDotPart(name)) {
        joinPathInto(out, folder, name);
        return true;
    }
    // The part of folder below root; folder is its own root when root does not hold it.
    while (root.size() > 1 && isSeparator(root.back()))
        root.remove_suffix(1);
    std::string_view below;
    if (folder.size() >= root.size() && folder.substr(0, root.size()) == root &&
        (folder.size() == root.size() || isSeparator(folder[root.size()]) || root == "/"))
        below = folder.substr(root.size());
    else
        root = folder, below = {};
    std::vector<std::string_view> parts;
    if (!pushParts(parts, below) || !pushParts(parts, name))
        return false;
    std::string rest;
    for (const auto& part : parts) {
        if (!rest.empty())
            rest += '/';
        rest.append(part);
    }
    joinPathInto(out, root, rest);
    return true;
}

void placeKeys(std::vector<std::string>& keys, std::string_view name,
               std::initializer_list<TPlace> places) {
    // The keys' storage is kept from call to call: a scan asks for them once per mesh.
    size_t n = 0;
    std::string path;
    for (const TPlace& place : places) {
        if (place.root.empty() || !joinWithinInto(path, place.root, place.folder, name))
            continue;
        if (n == keys.size())
            keys.emplace_back();
        pathKeyInto(keys[n++], path);
    }
    keys.resize(n);
}

std::optional<std::string> joinWithin(std::string_view root, std::string_view folder,
                                      std::string_view name) {
    std::string out;
    if (!joinWithinInto(out, root, folder, name))
        return std::nullopt;
    return out;
}

} // namespace checking
