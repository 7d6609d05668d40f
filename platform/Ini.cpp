/*
 * Keeps the file as a list of its raw lines and finds sections and keys by scanning that list on
 * each call, so lines it does not understand go back out as they came in. Lookups and changes
 * first call refresh(), which reloads the lines when the file's stamp on disk has changed; changes
 * then edit the lines and end in save(). The typed methods convert text and go through the same
 * string lookup and WriteString. Line indexes and the views cut from lines hold only until the
 * lines are next changed or reloaded.
 */
#include "platform/Ini.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Only blanks and tabs are cut. The result is a view into s, so it lives no longer than the text
// behind it.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only the view loses the UTF-8 mark: the stored line keeps it, so a file whose first line is a
// marked "[Main]" still matches and is saved with its mark.
std::string_view withoutBom(std::string_view s) {
    return s.substr(0, 3) == "\xEF\xBB\xBF" ? s.substr(3) : s;
}

// The name ends at the first "]" and the rest of the line is ignored: "[ Main ] x" gives "Main".
// "[]" is a header with an empty name, while "[Main" without a close is no header and stays a
// plain line of the section above it.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = trim(withoutBom(line));
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(t.substr(1, close - 1));
}

struct Entry {
    std::string_view key, value;
};

// The first "=" splits the line, so "a=b=c" has key "a" and value "b=c". A value may be empty, a
// key may not. Only a leading ";" makes a comment; one after a value is part of the value.
std::optional<Entry> entry(std::string_view line) {
    const std::string_view t = trim(withoutBom(line));
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos || trim(t.substr(0, eq)).empty())
        return std::nullopt;
    return Entry{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// Blanks inside the quotes survive because the trimming came before. A lone quote or an unmatched
// pair stays as it is, and of two nested pairs only the outer one goes.
std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// A line break inside a name or value would add entries of its own to the file.
std::string oneLine(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c == '\r' || c == '\n')
            c = ' ';
    return r;
}

} // namespace

TIniFile::TIniFile(std::string fileName, bool writeThrough)
    : fileName_(std::move(fileName)), writeThrough_(writeThrough) {}

// Const because reading methods call it too; the cached lines, line break and stamp are mutable
// for that reason.
void TIniFile::refresh() const {
    if (dirty_)
        return; // unwritten changes stay as they are until UpdateFile
    const std::string path = paths::resolveForWrite(fileName_);
    // The stamp is taken before the bytes are read: if the file changes in between, the older
    // stamp is kept and the next call sees a difference and reads again.
    Stamp now;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        now.exists = true;
        now.size = fs::file_size(path, ec);
        now.time = fs::last_write_time(path, ec);
    }
    // A missing file's stamp equals a fresh stamp_, so loaded_ is needed to tell "read and found
    // missing" from "not read yet", and to force a new read after a failed write.
    if (loaded_ && now == stamp_)
        return;
    lines_.clear();
    newline_ = "\n";
    if (now.exists) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        const auto firstBreak = bytes.find('\n');
        if (firstBreak != std::string::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r')
            newline_ = "\r\n";
        // Cuts at each "\n" and drops one "\r" before it, as save() adds the break again. "a\nb\n"
        // and "a\nb" both give two lines; a break at the very end makes no empty third one.
        std::size_t start = 0;
        while (start < bytes.size()) {
            auto end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
            start = end + 1;
        }
    }
    stamp_ = now;
    loaded_ = true;
}

// Expects lines_ to hold the whole new content. Each line gets newline_ after it, so mixed breaks
// become uniform and a last line without a break gains one.
WriteResult TIniFile::save() {
    if (!writeThrough_) {
        dirty_ = true;
        return {};
    }
    std::string bytes;
    for (const auto& line : lines_)
        bytes += line + newline_;
    const std::string path = paths::resolveForWrite(fileName_);
    if (const WriteResult written = writeFileAtomically(path, bytes); !written) {
        loaded_ = false; // read the file as it is on the next call
        if (tellFailure_)
            tellFailure_(cannotWriteText(path, written.error));
        return written;
    }
    std::error_code ec;
    // Stamped anew so that the next refresh() does not take this write for a change from outside
    // and read the file again.
    stamp_ = Stamp{true, fs::file_size(path, ec), fs::last_write_time(path, ec)};
    return {};
}

WriteResult TIniFile::UpdateFile() {
    if (!dirty_)
        return {};
    dirty_ = false;
    // save() writes to disk only with writeThrough_ set. dirty_ is set only while it is off, so
    // off is the right state to go back to.
    writeThrough_ = true;
    const WriteResult written = save();
    writeThrough_ = false;
    // After a failure the changes stay pending: dirty_ keeps refresh() from replacing them with
    // the file's content, and UpdateFile can be called again.
    dirty_ = !written;
    return written;
}

// Returns the first match, so entries in a later section of the same name are not seen by lookups.
std::optional<std::size_t> TIniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (name && sameText(*name, trim(section)))
            return i;
    }
    return std::nullopt;
}

// Index one past the section's last line: the next header, or the number of lines for the last
// section.
std::size_t TIniFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !sectionName(lines_[i]))
        ++i;
    return i;
}

std::optional<std::size_t> TIniFile::findKey(std::size_t header, std::string_view ident) const {
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const auto e = entry(lines_[i]);
        if (e && sameText(e->key, trim(ident)))
            return i;
    }
    return std::nullopt;
}

// The entry parses again without a check because findKey returns only lines that did. The result
// is a copy, so a later reload cannot touch it.
std::optional<std::string> TIniFile::rawValue(std::string_view section,
                                              std::string_view ident) const {
    refresh();
    const auto header = findSection(section);
    if (!header)
        return std::nullopt;
    const auto line = findKey(*header, ident);
    if (!line)
        return std::nullopt;
    return unquote(entry(lines_[*line])->value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view fallback) const {
    auto v = rawValue(section, ident);
    // A key that is there with nothing after "=" gives an empty string, not fallback.
    return v ? std::move(*v) : std::string(fallback);
}

bool TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
    refresh();
    const std::string text = oneLine(value);
    auto header = findSection(section);
    if (!header) {
        lines_.push_back("[" + oneLine(trim(section)) + "]");
        header = lines_.size() - 1;
    }
    if (const auto line = findKey(*header, ident)) {
        // The key keeps the file's spelling: writing "speed" over "Speed = 1" gives "Speed=2",
        // without the blanks around "=".
        const std::string key(entry(lines_[*line])->key);
        lines_[*line] = key + "=" + text;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        std::size_t at = sectionEnd(*header);
        // With "[A]", "x=1", "", "[B]" the section ends at 3 and at steps back to 2, so the new
        // entry lands right under "x=1". The bound keeps it below the header when the section
        // holds only blank lines.
        while (at > *header + 1 && trim(lines_[at - 1]).empty())
            --at;
        lines_.insert(lines_.begin() + std::ptrdiff_t(at), oneLine(trim(ident)) + "=" + text);
    }
    return save();
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                   std::int32_t fallback) const {
    const auto v = rawValue(section, ident);
    return v ? numbers::parseIntOr(*v, fallback) : fallback;
}

std::vector<std::int32_t> TIniFile::ReadIntegers(std::string_view section,
                                                 const std::vector<std::string>& idents,
                                                 std::int32_t fallback) const {
    refresh();
    // Starts full of fallback, so the result has one value per ident, in their order, even when
    // the section or a key is missing.
    std::vector<std::int32_t> values(idents.size(), fallback);
    const auto header = findSection(section);
    if (!header)
        return values;
    for (std::size_t i = 0; i < idents.size(); ++i)
        if (const auto line = findKey(*header, idents[i]))
            values[i] = numbers::parseIntOr(unquote(entry(lines_[*line])->value), fallback);
    return values;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
    return WriteString(section, ident, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool fallback) const {
    const auto v = rawValue(section, ident);
    // Words such as "true" or "yes" are not integers and give fallback; "-1" and "$10" are true.
    const auto n = v ? numbers::parseInt(*v) : std::nullopt;
    return n ? *n != 0 : fallback;
}

bool TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    return WriteString(section, ident, value ? "1" : "0");
}

double TIniFile::ReadFloat(std::string_view section, std::string_view ident,
                           double fallback) const {
    const auto v = rawValue(section, ident);
    return v ? numbers::parseFloatOr(*v, fallback) : fallback;
}

bool TIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
    return WriteString(section, ident, numbers::formatGeneral(value));
}

std::vector<std::string> TIniFile::ReadSections() const {
    refresh();
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        const auto name = sectionName(line);
        if (!name)
            continue;
        bool seen = false;
        for (const auto& n : names)
            seen = seen || sameText(n, *name);
        if (!seen)
            names.emplace_back(*name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    refresh();
    std::vector<std::string> keys;
    const auto header = findSection(section);
    if (!header)
        return keys;
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const auto e = entry(lines_[i]);
        if (!e)
            continue;
        bool seen = false;
        for (const auto& k : keys)
            seen = seen || sameText(k, e->key);
        if (!seen)
            keys.emplace_back(e->key);
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> values;
    // Each ReadString looks at the file again, so a key that vanishes after the list was made
    // comes out as "key=".
    for (const auto& key : ReadSection(section))
        values.push_back(key + "=" + ReadString(section, key, ""));
    return values;
}

bool TIniFile::SectionExists(std::string_view section) const {
    refresh();
    return findSection(section).has_value();
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return rawValue(section, ident).has_value();
}

bool TIniFile::EraseSection(std::string_view section) {
    refresh();
    bool changed = false;
    // Searches afresh after each removal because the indexes have shifted. Comments and blank
    // lines up to the next header go with the section. When nothing matched, the file is not
    // written and the result is true.
    while (const auto header = findSection(section)) {
        lines_.erase(lines_.begin() + std::ptrdiff_t(*header),
                     lines_.begin() + std::ptrdiff_t(sectionEnd(*header)));
        changed = true;
    }
    return !changed || save();
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    refresh();
    const auto header = findSection(section);
    if (!header)
        return true;
    bool changed = false;
    // Erased lines lie below the header, so its index stays valid while duplicates of the key are
    // removed.
    while (const auto line = findKey(*header, ident)) {
        lines_.erase(lines_.begin() + std::ptrdiff_t(*line));
        changed = true;
    }
    return !changed || save();
}

bool TIniFile::CreateSection(std::string_view section) {
    refresh();
    if (findSection(section))
        return true;
    lines_.push_back("[" + oneLine(trim(section)) + "]");
    return save();
}

} // namespace platform
