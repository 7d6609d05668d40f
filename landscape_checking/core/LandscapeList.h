#pragma once

#include <string>
#include <vector>

#include "landscape_checking/core/Texts.h"

namespace checking {

// One row of the landscape list: the cells after the check box, in column order.
struct TLandscapeRow {
    std::string name, version, origin, terrain, airports, objects, textures, texturesAutogen, date,
        size;
};

// The "Landscapes" folder of a base folder (any letter case), or "" when there is none.
std::string landscapesFolder(const std::string& baseDir);
// The landscape folders to list: visible sub-folders of the base folder's "Landscapes".
std::vector<std::string> landscapeNames(const std::string& baseDir);
// The cells of one landscape, their words in lang.
TLandscapeRow describeLandscape(const std::string& baseDir, const std::string& name, Lang lang);

} // namespace checking
