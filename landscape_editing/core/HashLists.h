#pragma once

#include "platform/Messages.h"
#include "platform/Progress.h"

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

// The existing files, first found first, that hold the height, forest or autogen data of a
// patch (three-digit name before two-digit name; 22.5 m float tiles before height tiles).
std::vector<std::string> HeightTileCandidates(int x, int y);
std::vector<std::string> ForestTileCandidates(int x, int y);
std::vector<std::string> AutogenModelCandidates(int x, int y);
// The first candidate that exists under dir, resolved on disk; "" when none does.
std::string FindPatchFile(const std::string& dir, const std::vector<std::string>& candidates);

// Lowercase hex MD5 of bytes.
std::string Md5Hex(const std::vector<std::uint8_t>& bytes);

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
