#pragma once

#include "engine/DX11File.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Wavefront OBJ / MTL import into a TDX11File: the scratch lists of a running import.

// Raised for an OBJ or MTL file that cannot be opened or holds a line it cannot read; names the
// file and the line.
class TObjImportError : public TModelFileError {
public:
    using TModelFileError::TModelFileError;
};

// One "newmtl" record of an MTL file. Colours carry the material's d at the time the line
// was read as fourth value.
struct TMtlMaterial {
    std::string Name; // at most MaxModelNameLength bytes
    float Ns = 0;
    float d = 1; // opaque until a "d" line says otherwise, as the format defines
    std::int16_t illum = 0;
    std::array<float, 4> Kd{}, Ka{}, Ks{}, Ke{};
    std::string map_Kd, map_Ka, map_Ks, map_Ke; // at most MaxModelNameLength bytes each
};

struct TObjTexCoord {
    float u = 0, v = 0;
};

struct TObjImportScratch {
    std::vector<TVector3> Positions; // already in model axes
    std::vector<TObjTexCoord> TexCoords;
    std::vector<TVector3> Normals; // already in model axes
    std::vector<TMtlMaterial> Materials;
};

// What an import could not find: libraries that "mtllib" names (as written) and do not exist,
// and the names "usemtl" gives that no library defines, each once. Objects that name a missing
// material keep the default one, opaque white.
struct TObjMissingMaterials {
    std::vector<std::string> Libraries;
    std::vector<std::string> Materials;
    bool empty() const { return Libraries.empty() && Materials.empty(); }
};

// TDX11File::ImportObjFile, telling what it could not find.
TObjMissingMaterials ImportObjFileReporting(TDX11File& Model, const std::string& FileName,
                                            bool Blender, bool Dedup);
