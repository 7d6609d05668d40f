#pragma once

#include <string>

#include "landscape_checking/core/CheckContext.h"

namespace checking {

// Classifies the texture reference of every object of one model file, reports it, moves the
// counters and collects ghost rows.
void Presence(TCheckContext& ctx, const std::string& scene, const std::string& modelPath);
// What Presence reports for a model file that is missing, or whose name would lead outside the
// landscape and so is never opened.
void reportMissingModel(TCheckContext& ctx);
// Counts, for the usage scope, the texture files one model file references: a lookup in the
// folders where textures are kept, then a lookup from the base folder; a reference that both
// find counts twice (in the two entries they found).
void PresenceFic(TCheckContext& ctx, const std::string& scene, const std::string& modelPath);

// A model file's table, read through its working copy the first time the run asks for it. On
// failure the report has its "-" line and the result is null.
const TModelFile* readModelTable(TCheckContext& ctx, const std::string& modelPath,
                                 bool ficSpelling = false);

// The file-name part of a reference: after the last "\", "/" or ":".
std::string referenceFileName(const std::string& ref);

} // namespace checking
