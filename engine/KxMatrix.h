#pragma once

#include "engine/KxTypes.h"

#include <array>
#include <optional>

// 4 x 4 matrices of singles for row vectors (v' = v M), stored row by row: element _rc is
// m[(r - 1) * 4 + (c - 1)]. Left-handed, as the effect expects.
using TMatrix44 = std::array<float, 16>;

TMatrix44 MatrixIdentity();
// A x B: first A, then B.
TMatrix44 MatrixMultiply(const TMatrix44& A, const TMatrix44& B);
// Camera at Eye looking at At; nullopt when Eye equals At or Up is parallel to the view
// direction.
std::optional<TMatrix44> MatrixLookAtLH(const TVector3& Eye, const TVector3& At,
                                        const TVector3& Up);
// Depth = (z - ZNear) / (ZFar - ZNear) for view distance z; ZNear may be the larger one, which
// reverses the depth range.
TMatrix44 MatrixOrthoLH(float Width, float Height, float ZNear, float ZFar);
// Field of view in y (radians), aspect width / height; depth 0 at ZNear and 1 at ZFar (a ZNear
// beyond ZFar reverses it).
TMatrix44 MatrixPerspectiveFovLH(float FovY, float Aspect, float ZNear, float ZFar);

// Rotations by Angle radians, seen from the positive axis in a left-handed frame:
// RotationZ has _11 = cos, _12 = sin, _21 = -sin, _22 = cos; RotationY has _11 = cos,
// _13 = -sin, _31 = sin, _33 = cos.
TMatrix44 MatrixRotationY(float Angle);
TMatrix44 MatrixRotationZ(float Angle);
TMatrix44 MatrixTranslation(float X, float Y, float Z);
TMatrix44 MatrixScaling(float X, float Y, float Z);

// (x, y, z, 1) M, as the four clip-space components.
std::array<float, 4> TransformPoint(const TVector3& P, const TMatrix44& M);
