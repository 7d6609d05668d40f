#pragma once

#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/FolderIndex.h"
#include "platform/Messages.h"
#include "platform/Progress.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The hash lists that fingerprint a landscape's data files: .tha (height tiles), .fha (forest
// tiles), .oha (autogen models, MD5) and .aha (the airspace file), and the check of the autogen
// models against the .oha. Every list is written as Dir + Name + extension; each line ends in
// CR LF and patches come x outer, y inner.

struct THashTarget {
    std::string Dir;  // the landscape folder, ending in a delimiter
    std::string Name; // the landscape name
    int PatchesX = 0;
    int PatchesY = 0;
};

// "%0.3d%0.3d" of the patch: 012005 for x = 12, y = 5.
std::string PatchKey(int x, int y);

// One name form of a patch's file: Folder/Prefix + "%0.3d%0.3d" (or "%0.2d%0.2d") + Extension,
// Folder relative to the landscape folder.
struct TPatchFileForm {
    std::string Folder;
    std::string Prefix;
    int Digits = 3;
    std::string Extension;
};

// The forms tried for the height, forest and autogen file of a patch, first found first
// (three-digit name before two-digit name; 22.5 m float tiles before height tiles).
const std::vector<TPatchFileForm>& HeightTileForms();
const std::vector<TPatchFileForm>& ForestTileForms();
const std::vector<TPatchFileForm>& AutogenModelForms();

// A patch's file that exists but cannot be read.
class TPatchFileError : public std::runtime_error {
public:
    TPatchFileError(std::string path, const std::string& message);
    std::string Path;
};

// Finds the file of each patch under a landscape folder. Each folder is listed once (names
// matched ignoring letter case), so thousands of patches cost no test per name form.
class TPatchFileFinder {
public:
    TPatchFileFinder(const std::string& dir, const std::vector<TPatchFileForm>& forms);

    // Reads the file of the first form that exists into bytes (whose storage is reused from
    // call to call) and returns its full path; "" and no bytes when none exists. A listed name
    // that is not a file (a broken link, a pipe) counts as missing. Throws TPatchFileError for
    // a file that exists but cannot be read.
    std::string Read(int x, int y, TBytes& bytes) const;

private:
    std::vector<TPatchFileForm> forms_;
    std::vector<TFolderIndex> folders_; // one listing per folder the forms name
    std::vector<std::size_t> folderOf_; // [form]: its listing in folders_
};

// The list lines joined, each ending in CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

// Each writes its list and shows its closing message. A file that exists but cannot be read
// is an error that names it: the message is shown and no list is written. False on any error.
bool ExportTHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages);
bool ExportFHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages);
bool ExportOHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages);
bool ExportAHA(const THashTarget& target, platform::IMessages& messages);

// The .tha and .fha of the command-line hash mode: a line for every patch, the value 0 where
// no tile exists. Throws std::runtime_error naming a file that cannot be read or written;
// nothing is written then.
void WriteTerrainAndForestLists(const THashTarget& target);

// Loads every autogen model and compares its MD5 with the .oha; the error lines go to
// errorsFile (relative paths against the current folder) and into the closing message.
// Returns the error lines; an unreadable or malformed .oha is shown as an error and gives none.
std::vector<std::string> CheckAutogen(const THashTarget& target, platform::IProgress& progress,
                                      platform::IMessages& messages,
                                      const std::string& errorsFile = "AutogenErrors.txt");
