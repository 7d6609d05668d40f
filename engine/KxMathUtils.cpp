/*
 * Vector, angle, polygon and height-map arithmetic on singles. Most functions compute in double
 * and round once on return, which keeps intermediate errors out of the result. The heading
 * functions share one convention, so a heading from VectorHeading can go straight into
 * MovePointByHeading or VectorFromHeading. The one action with a wider effect is the
 * floating-point setup, which also runs during static initialisation.
 */
#include "engine/KxMathUtils.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

constexpr double TwoPi = 2 * KxPi;
// 2 pi as the single that angles are held in: a heading of exactly that value stays put.
constexpr float TwoPiF = float(TwoPi);

TVector3 vec(double x, double y, double z) {
    return {float(x), float(y), float(z)};
}

// In double, the squares of even the largest singles do not overflow.
double length(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

// Returns true only when v was out of range. A NaN fails both comparisons, so it stays as it is
// and gives false.
template <typename T> bool clampInPlace(T& v, T lo, T hi) {
    const T bound = v < lo ? lo : hi;
    if (v < lo || v > hi) {
        v = bound;
        return true;
    }
    return false;
}

// The unit's initialisation: before any window exists.
const bool fpMasked = [] {
    // fpMasked exists so that its initialiser makes this call.
    MaskFloatingPointExceptions();
    return true;
}();

} // namespace

// Negative zero gives 1, as it compares equal to 0; NaN gives -1.
float FloatSign(float x) {
    return x >= 0 ? 1.0f : -1.0f;
}

TVector3 VectorAdd(const TVector3& A, const TVector3& B) {
    return vec(double(A.x) + B.x, double(A.y) + B.y, double(A.z) + B.z);
}

TVector3 VectorSubtract(const TVector3& A, const TVector3& B) {
    return vec(double(A.x) - B.x, double(A.y) - B.y, double(A.z) - B.z);
}

TVector3 VectorScale(const TVector3& V, float s) {
    return vec(double(V.x) * s, double(V.y) * s, double(V.z) * s);
}

float VectorDot(const TVector3& A, const TVector3& B) {
    return float(double(A.x) * B.x + double(A.y) * B.y + double(A.z) * B.z);
}

float VectorLength(const TVector3& V) {
    return float(length(V.x, V.y, V.z));
}

float VectorDistance(const TVector3& A, const TVector3& B) {
    return float(length(double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z));
}

float VectorDistance2D(const TVector3& A, const TVector3& B) {
    return float(length(double(B.x) - A.x, double(B.y) - A.y, 0));
}

float VectorAngle(const TVector3& A, const TVector3& B) {
    const double la = length(A.x, A.y, A.z);
    const double lb = length(B.x, B.y, B.z);
    // Also keeps the division below away from a zero length.
    if (la < 1e-6 || lb < 1e-6)
        return 0;
    const double dot = double(A.x) * B.x + double(A.y) * B.y + double(A.z) * B.z;
    // Rounding can push the ratio for parallel vectors just past 1, where acos would give NaN; the
    // clamp prevents that.
    return float(std::acos(std::clamp(dot / (la * lb), -1.0, 1.0)));
}

// VectorAngle cannot tell left from right, so x > 0 selects the other half of the circle. (1, 0)
// has angle pi / 2 to +y and becomes 3 pi / 2, while (-1, 0) stays pi / 2.
float VectorHeading(const TVector3& V) {
    const float a = VectorAngle({V.x, V.y, 0}, {0, 1, 0});
    return V.x > 0 ? float(TwoPi - a) : a;
}

TVector3 MovePointByHeading(const TVector3& P, float Heading, float Distance) {
    return vec(P.x - std::sin(double(Heading)) * Distance,
               P.y + std::cos(double(Heading)) * Distance, P.z);
}

TVector3 VectorFromHeading(float Length, float Heading) {
    return vec(-std::sin(double(Heading)) * Length, std::cos(double(Heading)) * Length, 0);
}

float DegToRad(float x) {
    return float(x * (KxPi / 180));
}

float RadToDeg(float x) {
    return float(x * (180 / KxPi));
}

float WrapAngle(float a) {
    if (!std::isfinite(a))
        return 0;
    // Far from the range, stepping by 2 pi would take ages (or, past 2^26, never move a
    // single at all): take the remainder first.
    if (std::fabs(a) > 4 * TwoPiF)
        a = float(std::fmod(double(a), TwoPi));
    // After fmod, which keeps the sign of a, one step is enough: -1 becomes about 5.283. A tiny
    // negative angle can round to exactly TwoPiF here, which the next loop leaves alone.
    while (a < 0)
        a += TwoPiF;
    while (a > TwoPiF)
        a -= TwoPiF;
    return a;
}

// The bound is inclusive, so Eps = 0 accepts equal finite values. NaN on either side gives false,
// and so do two equal infinities, whose difference is NaN.
bool SameValueEps(double A, double B, double Eps) {
    return std::fabs(A - B) <= Eps;
}

bool ClampSingle(float& V, float Min, float Max) {
    return clampInPlace(V, Min, Max);
}

bool ClampInteger(int& V, int Min, int Max) {
    return clampInPlace(V, Min, Max);
}

float KnotsToKmh(float x) {
    return float(x * 1.852);
}

float FeetToMeters(float x) {
    return float(x * 0.3048);
}

TRectF MakeRectF(float X, float Y, float Width, float Height) {
    return {X, Y, Width, Height};
}

int PolygonOrientation(std::span<const TVector3> Points) {
    const std::size_t n = Points.size();
    if (n < 3)
        return 0;
    double sum = 0;
    // j trails i by one and starts at the last point, which closes the polygon. The sum is minus
    // twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1) gives -2, hence 1.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        sum += (double(Points[j].y) - Points[i].y) * (double(Points[j].x) + Points[i].x);
    return sum < 0 ? 1 : -1;
}

TVector3 PolygonCentroid(std::span<const TVector3> Points) {
    const std::size_t n = Points.size();
    if (n < 3)
        return {};
    // area collects twice the signed area, so dividing by 3 * area below is the usual division by
    // six areas. The unit square gives area 2 and cx = cy = 3, hence (0.5, 0.5). For clockwise
    // points the signs of both sums and area flip and cancel.
    double area = 0, cx = 0, cy = 0;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TVector3& pi = Points[i];
        const TVector3& pj = Points[j];
        const double c = double(pj.x) * pi.y - double(pj.y) * pi.x;
        area += c;
        cx += c * (double(pj.x) + pi.x);
        cy += c * (double(pj.y) + pi.y);
    }
    if (std::fabs(area) <= 1e-12)
        return {};
    return vec(cx / (3 * area), cy / (3 * area), 0);
}

float SampleHeightMap(const THeightMap& Map, float A, float B) {
    // The negated comparisons also reject NaN, which must not reach the integer casts below.
    if (!(A >= 0) || !(B >= 0) || A >= float(Map.size()))
        return 0;
    const std::size_t i = std::size_t(A);
    if (B >= float(Map[i].size()))
        return 0;
    const std::size_t j = std::size_t(B);
    const double fa = double(A) - double(i);
    const double fb = double(B) - double(j);
    // A cell whose far corner is needed but missing lies outside the grid.
    const std::size_t lastI = fa != 0 ? i + 1 : i;
    const std::size_t lastJ = fb != 0 ? j + 1 : j;
    // Rows may differ in length, so lastJ is tested against both rows that are read. With 4 rows,
    // A = 3 is valid and reads row 3 alone, whereas A = 3.5 would need row 4 and gives 0.
    if (lastI >= Map.size() || lastJ >= Map[i].size() || lastJ >= Map[lastI].size())
        return 0;
    if (fa == 0 && fb == 0)
        return Map[i][j];
    // On a grid line only two nodes count: A = 1.25, B = 2 gives 0.75 * Map[1][2] + 0.25 *
    // Map[2][2].
    if (fb == 0)
        return float((1 - fa) * Map[i][j] + fa * Map[i + 1][j]);
    if (fa == 0)
        return float((1 - fb) * Map[i][j] + fb * Map[i][j + 1]);
    return float((1 - fa) * (1 - fb) * Map[i][j] + fa * (1 - fb) * Map[i + 1][j] +
                 (1 - fa) * fb * Map[i][j + 1] + fa * fb * Map[i + 1][j + 1]);
}

void MaskFloatingPointExceptions() {
#if defined(__GLIBC__)
    // fedisableexcept is a glibc extension, hence the guard; the two calls after it are standard
    // C++.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}
