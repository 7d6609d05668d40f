#include "landscape_checking/core/PathKey.h"

#include <QString>

namespace checking {

std::string pathKey(std::string_view path) {
    std::string folded;
    folded.reserve(path.size());
    for (char c : path) {
        const char s = c == '\\' ? '/' : c;
        if (s == '/' && !folded.empty() && folded.back() == '/')
            continue;
        folded += s;
    }
    if (folded.size() > 1 && folded.back() == '/')
        folded.pop_back();
    // Plain ASCII folds to lower case letter by letter; only other text needs the full rules.
    bool ascii = true;
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii)
        return folded;
    return QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()))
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

} // namespace checking
