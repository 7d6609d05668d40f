#pragma once

#include <string>

// The landscape name a chosen terrain file gives: its file name without the ".trn" ending.
// Empty when it gives none that can name a landscape folder: another ending, nothing before
// it, "." or "..".
std::string LandscapeNameFromTerrainFile(const std::string& path);

// Copies the chosen terrain file into the folder of the new landscape name as <name>.trn and
// checks that the copy is whole. Never replaces a file: a terrain file already there is an
// error. Throws std::runtime_error naming the file that failed; a partial copy is removed.
void CopyNewLandscapeTerrain(const std::string& source, const std::string& installFolder,
                             const std::string& name);
