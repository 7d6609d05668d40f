#pragma once

#include <string>

class TDX11File;

// "<prefix>XXXYYY<ext>" with digits 3 ("%0.3d%0.3d"), or the two-digit form with digits 2.
std::string PatchFileName(const std::string& prefix, int px, int py, int digits,
                          const std::string& ext);

// The path without extension that the model loader takes for model name (UTF-8) in folder:
// the folder is found ignoring letter case, and so is the name when a .c3d, .cx or .x of it
// exists; otherwise the path as given.
std::string ModelBasePath(const std::string& folder, const std::string& name);

// Loads a geometry-only model without raising: a missing or damaged file gives false.
bool LoadModelQuietly(TDX11File& model, const std::string& basePath, bool freeAfterLoad);
