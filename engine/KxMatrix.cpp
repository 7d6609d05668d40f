/*
 * Builds rotation, scaling, camera and projection matrices and applies them to points. Points
 * multiply from the left as rows, so translations and the camera offset sit in the last row, and
 * MatrixMultiply chains steps in the order they happen. The functions keep no state between calls.
 */
#include "engine/KxMatrix.h"

#include <cmath>

namespace {

TVector3 sub(const TVector3& a, const TVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(const TVector3& a, const TVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
TVector3 crossProduct(const TVector3& a, const TVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
std::optional<TVector3> normalisedOrNone(const TVector3& v) {
    const float len = std::sqrt(dot(v, v));
    // The test is negated so that a NaN length is refused too, along with one too short to divide
    // by.
    if (!(len > 1e-12f))
        return std::nullopt;
    return TVector3{v.x / len, v.y / len, v.z / len};
}

} // namespace

TMatrix44 MatrixIdentity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TMatrix44 MatrixMultiply(const TMatrix44& A, const TMatrix44& B) {
    TMatrix44 R{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += A[r * 4 + k] * B[k * 4 + c];
            R[r * 4 + c] = s;
        }
    return R;
}

std::optional<TMatrix44> MatrixLookAtLH(const TVector3& Eye, const TVector3& At,
                                        const TVector3& Up) {
    const auto z = normalisedOrNone(sub(At, Eye));
    if (!z)
        return std::nullopt;
    const auto x = normalisedOrNone(crossProduct(Up, *z));
    if (!x)
        return std::nullopt;
    // z and x are unit vectors at right angles, so y has length 1 without normalising.
    const TVector3 y = crossProduct(*z, *x);
    // The camera axes form the columns and the last row moves Eye to the origin. With Eye (0, 0,
    // -5), At the origin and Up (0, 1, 0), z is (0, 0, 1) and the origin lands at depth 5.
    return TMatrix44{x->x, y.x, z->x, 0, x->y,          y.y,          z->y,          0,
                     x->z, y.z, z->z, 0, -dot(*x, Eye), -dot(y, Eye), -dot(*z, Eye), 1};
}

TMatrix44 MatrixOrthoLH(float Width, float Height, float ZNear, float ZFar) {
    TMatrix44 M{};
    M[0] = 2 / Width;
    M[5] = 2 / Height;
    M[10] = 1 / (ZFar - ZNear);
    M[14] = ZNear / (ZNear - ZFar);
    M[15] = 1;
    return M;
}

TMatrix44 MatrixPerspectiveFovLH(float FovY, float Aspect, float ZNear, float ZFar) {
    const float yScale = 1 / std::tan(FovY / 2);
    TMatrix44 M{};
    M[0] = yScale / Aspect;
    M[5] = yScale;
    M[10] = ZFar / (ZFar - ZNear);
    // Copies view z into w, so depth is right only after dividing by w: for planes 1 and 5, z = 5
    // gives (1.25 * 5 - 1.25) / 5 = 1.
    M[11] = 1;
    M[14] = -ZNear * ZFar / (ZFar - ZNear);
    return M;
}

TMatrix44 MatrixRotationY(float Angle) {
    const float c = std::cos(Angle), s = std::sin(Angle);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

TMatrix44 MatrixRotationZ(float Angle) {
    const float c = std::cos(Angle), s = std::sin(Angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TMatrix44 MatrixTranslation(float X, float Y, float Z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, X, Y, Z, 1};
}

TMatrix44 MatrixScaling(float X, float Y, float Z) {
    return {X, 0, 0, 0, 0, Y, 0, 0, 0, 0, Z, 0, 0, 0, 0, 1};
}

std::array<float, 4> TransformPoint(const TVector3& P, const TMatrix44& M) {
    // The sums start from zero; w is returned undivided.
    std::array<float, 4> r{};
    const float v[4] = {P.x, P.y, P.z, 1};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            r[c] += v[k] * M[k * 4 + c];
    return r;
}
