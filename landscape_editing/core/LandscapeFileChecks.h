#pragma once

#include <string>
#include <vector>

class TGroundObjs;

// The texts of the landscape's base files that are missing, in the order they are checked:
// terrain, airports, objects, map, thermal map, settings, terrain hash, forest hash. The thermal
// map counts as present in either of its two forms, .tdm or .tm3.
std::vector<std::string> MissingLandscapeFiles(const std::string& installFolder,
                                               const std::string& landscape);

// The object types of objects whose model is neither in the landscape's World/Objects nor in
// the install folder's, each once, in the order the list first names them.
std::vector<std::string> MissingObjectModels(const TGroundObjs& objects,
                                             const std::string& installFolder,
                                             const std::string& landscape);
