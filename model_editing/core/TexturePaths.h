#pragma once

#include "engine/DX11File.h"

#include <string>

// The two texture-path tools of the model editor. Texts are UTF-8; results are cut to 128
// characters.

// Every non-empty texture name: each occurrence of Replace, found without regard to case, is
// replaced by With as typed; with Replace empty, With is put in front.
void ReplaceTexturePaths(TDX11File& Model, const std::string& Replace, const std::string& With);

// Texture names starting "T_" (any case) move to "planes\textures\", those starting "P_" to
// "planes\<F>\", F being the name of the folder that holds ModelFileName; the prefix is
// dropped. Other names stay.
void AutoAddTexturePaths(TDX11File& Model, const std::string& ModelFileName);
