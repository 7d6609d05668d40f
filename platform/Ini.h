#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An ini file read and written the way the programs' settings, instrument and landscape files
// expect: sections and keys match without regard to ASCII case, the first of duplicates wins,
// values are trimmed and lose one pair of surrounding quotes, comments (";"), unknown entries
// and their order are kept, and every write goes through to the file at once (a temporary file
// beside it, renamed over it). Bytes are kept as they are (ANSI), numbers use ".".
// The file is read again whenever it changed on disk since it was last read; a missing file
// reads as empty and is created by the first write. The name is resolved case-insensitively.
// Lines end as the file's first line does ("\r\n" or "\n"); a new file uses "\n".
// Write methods return false when the file could not be written.
// Without writeThrough, writes change only the copy in memory, which is then no longer read
// again from disk, until UpdateFile replaces the file with it in one step.
class TIniFile {
public:
    explicit TIniFile(std::string fileName, bool writeThrough = true);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view fallback) const;
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value);

    // A decimal or "$"/"0x" hexadecimal 32-bit integer; fallback when missing or not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t fallback) const;
    bool WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
    // ReadInteger of each of idents, looking at the file on disk once for them all.
    std::vector<std::int32_t> ReadIntegers(std::string_view section,
                                           const std::vector<std::string>& idents,
                                           std::int32_t fallback) const;

    // An integer other than 0 is true; fallback when missing or not an integer. Written as 1/0.
    bool ReadBool(std::string_view section, std::string_view ident, bool fallback) const;
    bool WriteBool(std::string_view section, std::string_view ident, bool value);

    // "." whatever the locale; fallback when missing or not a number. Written in the general
    // form with 15 significant digits.
    double ReadFloat(std::string_view section, std::string_view ident, double fallback) const;
    bool WriteFloat(std::string_view section, std::string_view ident, double value);

    // Section names and a section's keys in file order, each once, spelled as in the file.
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;
    // "key=value" for each key of the section, values as ReadString gives them.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;

    // Removes every section of that name with its entries.
    bool EraseSection(std::string_view section);
    // Removes the key's lines from the section.
    bool DeleteKey(std::string_view section, std::string_view ident);
    // Adds an empty section when there is none of that name.
    bool CreateSection(std::string_view section);

    // Writes the changes held in memory (only without writeThrough); true when there were none.
    WriteResult UpdateFile();

    // Called with the text of every write of the file that fails (Cannot write "<path>".
    // <reason>), for a program that tells its user that its settings are not kept.
    void OnWriteFailure(std::function<void(const std::string&)> tell) {
        tellFailure_ = std::move(tell);
    }

private:
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const Stamp&) const = default;
    };

    void refresh() const;
    WriteResult save();
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    std::optional<std::size_t> findKey(std::size_t header, std::string_view ident) const;
    std::optional<std::string> rawValue(std::string_view section, std::string_view ident) const;

    std::string fileName_;
    mutable std::vector<std::string> lines_;
    mutable std::string newline_ = "\n";
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    bool writeThrough_ = true;
    bool dirty_ = false;
    std::function<void(const std::string&)> tellFailure_;
};

} // namespace platform
