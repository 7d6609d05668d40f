#pragma once

#include <cstdint>
#include <vector>

// The shared value types of the engine core's math unit.

// Three singles; also the position part of a model vertex.
struct TVector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const TVector3&, const TVector3&) = default;
};

// One model vertex: position, normal, texture coordinates; 32 bytes, in this order on disk and
// in vertex buffers.
struct TModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    friend bool operator==(const TModelVertex&, const TModelVertex&) = default;
};
static_assert(sizeof(TModelVertex) == 32);

using TVertexArray = std::vector<TModelVertex>;
// Absolute indices into a model's whole vertex array; three make a triangle.
using TIndexArray = std::vector<std::uint32_t>;
// Indexed [first][second].
using THeightMap = std::vector<std::vector<float>>;

// Four singles in this order; the model class fills RGBA colours with it.
struct TRectF {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const TRectF&, const TRectF&) = default;
};
