#pragma once

#include "platform/Progress.h"

#include <functional>
#include <string>
#include <vector>

class TPlane;

// "Batch convert C3D to OBJ": each file in turn is opened by Load (which replaces the shown
// model, reports its own failure and gives the loaded model or null), and a model that loaded
// is saved as OBJ beside its file with the extension ".OBJ". A file that fails does not stop
// the rest, nor does a model the OBJ form cannot hold or a file named only by its extension
// (".c3d"): Refused gets the reason and nothing is written for it. The progress shows the caption
// "Converting C3D to OBJ", each file's path and k of n, and ends after the last file, or when a
// save raises, before the error passes on.
void BatchConvertC3DToOBJ(const std::vector<std::string>& Files, platform::IProgress& Progress,
                          const std::function<TPlane*(const std::string&)>& Load,
                          const std::function<void(const std::string&)>& Refused);
