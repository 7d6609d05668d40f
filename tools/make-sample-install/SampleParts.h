#pragma once

#include "platform/image/RgbaImage.h"

#include <filesystem>
#include <string>
#include <string_view>

// The parts of the demo installation. Each writer puts its files under root, creating folders
// as needed, and may run again over an earlier install: it rewrites its own files with the same
// bytes and leaves everything else alone. A failure throws std::runtime_error with a message
// naming the file. A new part declares its writer here, lives in its own .cpp file and is
// added to the list in main.cpp.
namespace sample {

// The marker file "Tarvik.exe" by which the programs recognise an installation, and the
// folders Landscapes/ and World/Objects/.
void writeBaseInstall(const std::filesystem::path& root);

// Landscapes/Sample: 4 x 4 patches of hills with height tiles in both name forms, DDS texture
// tiles, forest layers, placed objects of its World/Objects models, two airports with their
// models, turnpoints and calibration points; and World/Objects/Tree.c3d of the install.
void writeSampleLandscape(const std::filesystem::path& root);

// Landscapes/Sample: its settings file ([General] Version), albedo map (.tdm) and thermal map
// (.tm3) sized to the sample terrain's grid when that is written first.
void writePelloraFiles(const std::filesystem::path& root);

// The shared model effect's source under Effects/fx/.
void writeEffects(const std::filesystem::path& root);

// Landscapes/Sample, after the sample landscape: what a complete installation holds beyond the
// editor's working files (32-bit map bitmap, forest tiles, airspace and hash lists, the
// airports' .grs files, Textures/Empty.dds, every tile under the three-digit name form).
void writeCheckedLandscape(const std::filesystem::path& root);
// A 32-bit Windows bitmap file of picture: no palette, rows bottom-up, B, G, R, A per pixel.
std::string bmp32File(const platform::image::RgbaImage& picture);

// The models the model editor opens: Models/Kestrel/Kestrel.c3d (a textured glider with a
// transparent canopy on a stand over a lawn), Models/Beacon/Beacon.c3d (three levels of
// detail), Models/Lantern/Lantern.c3d (glass round a core), their textures, and the
// environment cube map World/Textures/CubeMap.dds.
void writeSampleModels(const std::filesystem::path& root);

// Helpers for the writers.
// Writes bytes to root/relative (through a temporary file renamed over it), making folders.
void writeFile(const std::filesystem::path& root, const std::string& relative,
               std::string_view bytes);
// Makes root/relative (root itself for "") and the folders above it.
void makeFolder(const std::filesystem::path& root, const std::string& relative);

} // namespace sample
