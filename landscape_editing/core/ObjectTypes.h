#pragma once

#include "landscape_editing/core/ObjectCatalogue.h"
#include "platform/Ini.h"

#include <string>
#include <vector>

// The object catalogue of landscape landscapeName: one entry per model file
// InstallFolder/Landscapes/<landscapeName>/World/Objects/*.c3d, in name order, with the model's
// bounds and the colour of Settings.ini [ObjectColors] <type> (default 0). An empty
// landscapeName gives an empty catalogue. A model that cannot be read gives an entry with an
// empty box (all zero) and its colour; its file is named in unreadable.
TObjectCatalogue LoadObjectTypes(const std::string& installFolder, const std::string& landscapeName,
                                 const platform::TIniFile& settings,
                                 std::vector<std::string>* unreadable = nullptr);
