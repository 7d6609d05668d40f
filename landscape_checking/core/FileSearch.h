#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace checking {

struct TUnreadFolders;

// Files under folder (and its sub-folders when recursive) whose extension is one of exts
// (".c3d"; letter case ignored, so "House.C3D" matches ".c3d"). Full paths, sorted by name
// within each folder, sub-folders after the files of their parent. Links to folders are not
// followed, so a loop of links cannot trap the search. An unreadable folder adds nothing; it is
// noted in unread when given.
std::vector<std::string> findFiles(const std::string& folder,
                                   std::initializer_list<std::string_view> exts, bool recursive,
                                   TUnreadFolders* unread = nullptr);
// findFiles for each of exts apart, from one walk of the folders: list i holds what
// findFiles(folder, {exts[i]}, recursive) gives.
std::vector<std::vector<std::string>> findFilesEach(const std::string& folder,
                                                    std::initializer_list<std::string_view> exts,
                                                    bool recursive,
                                                    TUnreadFolders* unread = nullptr);

// Visible sub-folder names of folder, sorted ("." names are hidden on this system).
std::vector<std::string> visibleSubfolders(const std::string& folder);

// Sum of the sizes of all regular files under folder, at any depth; what cannot be read adds 0.
std::uint64_t GetDirectorySize(const std::string& folder);

} // namespace checking
