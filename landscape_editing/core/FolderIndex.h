#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

// The files of one folder, looked up ignoring letter case. Per-patch loaders ask for thousands
// of names in a few folders; one listing answers them all.
class TFolderIndex {
public:
    // folder: an existing or missing folder (a missing one lists nothing), found ignoring case.
    explicit TFolderIndex(const std::string& folder);

    // The full path of the file named name (any letter case), or empty.
    std::string Find(const std::string& name) const;
    // The first of the names that exists, or empty.
    std::string FindFirst(std::initializer_list<std::string> names) const;
    // Records a file written after the listing was made.
    void Add(const std::string& name);
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_; // resolved, with a trailing "/"; empty when missing
    std::unordered_set<std::string> exact_;
    std::unordered_map<std::string, std::string> files_; // lower-case name -> a name on disk
};
