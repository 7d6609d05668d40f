#pragma once

#include "engine/DX11File.h"

#include <string>

// The model as Wavefront OBJ and MTL text, as the model editor saves it: x and y exchanged,
// the second and third corner of each triangle exchanged, every number in the general form
// with 15 significant digits and ".", lines ended by CR LF.
struct TObjExportText {
    std::string Obj;
    std::string Mtl;
};

// A model the OBJ form cannot hold: a vertex or material value that is NaN or infinite. The
// message names the object.
class TObjExportRefused : public TModelFileError {
public:
    using TModelFileError::TModelFileError;
};

// MtlName is the name the "mtllib" line gives. A model that holds a number that is not finite
// raises TObjExportRefused. Only complete triangles of each object are
// written; an object range or index outside the model's arrays raises TModelFileError, so a
// written file never names a vertex it does not hold.
TObjExportText BuildObjExport(const TDX11File& Model, const std::string& MtlName);
