#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

// The airport names of an .apt file: one per 72-byte record (a short last record too), each
// clamped to its 35-character field and to the end of the bytes.
std::vector<std::string> readAirportNames(const std::vector<std::uint8_t>& bytes);

// Reads the landscape's airport list through its working copy, held in memory only.
// False when the list cannot be copied or read.
bool loadAirportNames(TCheckContext& ctx, const std::string& aptPath,
                      std::vector<std::string>& names);

// Scope "Aéroports": every airport model scanned, missing ones and 16th-character names flagged.
void ChkObjAirports(TCheckContext& ctx, const std::string& scene);
// Usage scope: airport models counted in the usage lists.
void ChkFileObjAirports(TCheckContext& ctx, const std::string& scene);

} // namespace checking
