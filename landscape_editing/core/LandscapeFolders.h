#pragma once

#include <string>
#include <vector>

// The sub-folders every landscape folder holds, parents before children.
const std::vector<std::string>& LandscapeSubFolders();

// Creates the landscape folder of name under installFolder + "Landscapes" and each of its
// sub-folders that is missing; existing folders and files are left alone and a failed creation
// is skipped. Returns the folders it created.
std::vector<std::string> CreateLandscapeFolders(const std::string& installFolder,
                                                const std::string& name);

// Names of the sub-folders of installFolder + "Landscapes", sorted as the chooser shows them.
std::vector<std::string> ListLandscapeNames(const std::string& installFolder);

// The document path of landscape name: its folder and name without extension.
std::string LandscapeDocumentPath(const std::string& installFolder, const std::string& name);
