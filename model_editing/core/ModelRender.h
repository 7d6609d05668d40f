#pragma once

#include "engine/DX11File.h"

// Component-wise product of two colours, alpha included.
TColorRGBA ColorProduct(const TColorRGBA& A, const TColorRGBA& B);

// The LOD group a pass draws: LOD beyond the last group (or below the first) gives that group;
// nullptr for a model without groups.
const TLODGroup* RenderedLODGroup(const TDX11File& Model, int LOD);
