#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace checking {

// Resolves names the way the simulator's file system sees them: either separator, letter case
// ignored where the exact name is missing. Answers and folder listings are kept until forget(),
// so one check asks the disk once per path.
class TFileLookup {
public:
    std::optional<std::string> resolve(std::string_view path);
    bool exists(std::string_view path) { return resolve(path).has_value(); }
    bool isFile(std::string_view path);
    bool isDir(std::string_view path);
    // Size in bytes; -1 when missing or not a file.
    std::int64_t size(std::string_view path);
    void forget() {
        folders_.clear();
        known_.clear();
    }

private:
    struct Entry {
        std::optional<std::string> real;
        bool file = false;
        bool dir = false;
        std::int64_t size = -1;
    };
    const Entry& entry(std::string_view path);
    std::optional<std::string> walk(const std::string& path);
    const std::unordered_map<std::string, std::string>& listing(const std::string& folder);
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
    // What each path asked for resolved to; a check asks about the same few files many times.
    std::unordered_map<std::string, Entry> known_;
};

// Files below folder whose extension is one of exts (lower case, with the dot), letter case
// ignored; each folder's files by name, then its sub-folders by name.
std::vector<std::string> findFiles(std::string_view folder, const std::vector<std::string>& exts,
                                   bool recursive);
// Sub-folders directly inside folder, by name.
std::vector<std::string> subFolders(std::string_view folder);
// Files directly inside folder (names only), by name.
std::vector<std::string> fileNames(std::string_view folder);

// A name read from a file that would lead outside the folder it is joined to: absolute, with a
// drive letter, or holding a ".." part. Such names are reported missing and never opened.
bool leavesTree(std::string_view name);

// "\" read as "/", doubled separators collapsed.
std::string slashes(std::string_view path);
std::string lowerAscii(std::string_view s);
bool hasExtension(std::string_view path, std::string_view ext);

} // namespace checking
