#pragma once

#include <string>
#include <utility>
#include <vector>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

// Reads the name field of every 152-byte record, clamped to its field and to the end of the
// bytes; empty names are passed over; names compare exactly.
TNameCounts readPlacementNames(const std::vector<std::uint8_t>& bytes);

// Scope "Objets scène": every distinct placed model, its count and its texture scan.
void ChercheObj(TCheckContext& ctx, const std::string& scene);
// Usage scope: placement counts into the object usage list, texture references counted.
void ChercheObjFic(TCheckContext& ctx, const std::string& scene);
// Usage scope: every autogen model counted and its textures counted once.
void ChercheAutogenFic(TCheckContext& ctx, const std::string& scene);

} // namespace checking
