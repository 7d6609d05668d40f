#pragma once

#include "engine/DX11File.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The .c3d model file as bytes: "C3D", LOD groups, objects, vertices, indices. The C3Dx variant
// differs only in a scrambled index block whose first stored value is never a valid index.

// What a .c3d holds. Object fields not stored in the file keep their defaults, except
// Transparent, which is set from the material alpha.
struct TC3DContent {
    std::vector<TLODGroup> LODGroups;
    std::vector<TDX11Object> Objects;
    TVertexArray Vertices;
    TIndexArray Indices;
    bool HasTransparent = false;
};

struct TC3DParseResult {
    bool Ok = false;
    TC3DContent Content;
    std::string Refusal; // why the bytes are not a usable model, when not Ok
};

// IndexMode 0 takes plain index blocks only, 2 also scrambled ones. Counts, lengths, ranges
// and indices are checked; a file refused for them gives Ok false. A file that ends early (a
// field cut off, or a count whose items run past the end) raises TModelFileError.
TC3DParseResult ParseC3D(std::span<const std::uint8_t> Bytes, int IndexMode);

struct TC3DBuildResult {
    bool Ok = false;
    std::vector<std::uint8_t> Bytes;
    std::string Refusal;
};

// The file image of a model; refused when it has no vertices or no indices, a name is too long
// or a range or index lies outside the arrays, so every file written can be read back.
TC3DBuildResult BuildC3D(const std::vector<TLODGroup>& LODGroups,
                         const std::vector<TDX11Object>& Objects, const TVertexArray& Vertices,
                         const TIndexArray& Indices, bool Scramble);

// The C3Dx transform of a whole index block, in place. Scrambling needs every index below 2^31
// (a valid index always is, being below the vertex count); the first stored value then has its
// top bit set, so it is at least any vertex count.
void ScrambleC3DIndices(std::span<std::uint32_t> Indices);
void UnscrambleC3DIndices(std::span<std::uint32_t> Indices);
