#include "engine/DX11File.h"

// Stands in for the .x / .cx conversion until its reader is part of the build: every
// conversion fails, as it does for a model that has no .x or .cx file. Replaced, not extended,
// by the file that implements LoadXModel.
bool TDX11File::LoadXModel(const std::string& /*Name*/) {
    return false;
}
