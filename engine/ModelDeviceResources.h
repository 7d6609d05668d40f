#pragma once

#include <string>

// The ambient-occlusion texture of a diffuse texture: "AO/" + its file name with the
// extension replaced by "AO.dds" ("Textures\wing.dds" -> "AO/wingAO.dds", "" -> "AO/AO.dds").
std::string AmbientOcclusionTextureName(const std::string& TextureName);
